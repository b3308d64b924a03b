// A working folder whose name holds blanks and characters outside ASCII: reports and NOAA
// files are created, appended and replaced there (on Windows through the wide-character
// file functions, never the ANSI code page).

#include "flux/file_io.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "support/report_files.h"

namespace qlr {
namespace {

class FolderNames : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        std::filesystem::path(u8"qlr Prüfung – Øresund 測試 " +
                              std::u8string(reinterpret_cast<const char8_t*>(
                                  std::to_string(test_support::ProcessId()).c_str())));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(std::filesystem::create_directories(dir));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(FolderNames, ReportsAreCreatedAndAppended) {
    TestReport report{dir};
    report.BeginEntry(test_support::StampAt(test_support::kFormStart));
    ASSERT_TRUE(report.AddEntry("first\r\n").ok) << report.m_reportName;
    report.BeginEntry(test_support::StampAt(test_support::kCommand));
    ASSERT_TRUE(report.AddEntry("second\r\n").ok);
    ASSERT_TRUE(report.CloseOut().ok);
    EXPECT_EQ(ReadWholeFile(dir / "GT2007_15_141210.qrp"),
              ReportHeader("GT2007_15_141210.qrp") + "first\r\nsecond\r\n" + FormulaAppendix());

    // A report of its own non-ASCII name, as quillary-cli --report makes one.
    const std::filesystem::path named = dir / std::filesystem::path(u8"Abnahme Ø 13 m.qrp");
    ASSERT_TRUE(CreateReportFile(named, "header\r\n", "entry\r\n").ok);
    ASSERT_TRUE(AppendToFile(named, "more\r\n").ok);
    EXPECT_EQ(ReadWholeFile(named), "header\r\nentry\r\nmore\r\n");
}

TEST_F(FolderNames, NoaaFilesAreReplacedWhole) {
    const std::filesystem::path data = dir / "noaadata.txt";
    ASSERT_TRUE(ReplaceFileAtomically(data, "first download"));
    // The file exists now: the replacement must replace it (Windows' rename would not).
    std::string reason;
    ASSERT_TRUE(ReplaceFileAtomically(data, "second download", &reason)) << reason;
    EXPECT_EQ(ReadWholeFile(data), "second download");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file left behind";
}

} // namespace
} // namespace qlr
