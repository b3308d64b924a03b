#include "gt/g_over_t.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "report/test_report.h"
#include "report/utc_stamp.h"
#include "support/fixed_clock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qlr {
namespace {

using test_support::FixedClock;

constexpr std::int64_t kFormStart = 1197727930; // UTC:Sat Dec 15 14:12:10 2007
constexpr std::int64_t kCommand = 1197729007;   // UTC:Sat Dec 15 14:30:07 2007

UtcStamp StampAt(std::int64_t seconds) {
    UtcStamp stamp;
    stamp.UpdateUtcStamp(FixedClock(seconds));
    return stamp;
}

std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

const char kCredit[] = "Antenna figure of merit (G/T) test report written by Quillary";

struct MoonTest {
    TestSetup setup;
    ComputationState state;
    MoonTest() {
        setup.m_source = kSourceMoon;
        setup.m_antennaId = "TEST-01";
        setup.m_noiseDelta = 1.0f;
        LunarGt(setup, state);
    }
};

TEST(ReportText, NewReportWithTheMoonExample) {
    const MoonTest moon;
    const std::string name = ReportFileName(StampAt(kFormStart));
    EXPECT_EQ(name, "GT2007_15_141210.qrp");
    const std::string text =
        ReportHeader(name) + TestEntry(moon.setup, moon.state, StampAt(kCommand).Text(), "");
    EXPECT_EQ(text, Lines({"******************** Quillary **********************",
                           kCredit,
                           "Report file name: GT2007_15_141210.qrp",
                           "",
                           "Start of Test "
                           "**************************************************************",
                           "",
                           "UTC:Sat Dec 15 14:30:07 2007",
                           "Measurement source = MOON",
                           "Antenna ID = TEST-01",
                           "Antenna Type = Prime Focus",
                           "Beam Correction Factor = 70.0",
                           "RF frequency of test = 2250 MHz",
                           "Antenna elevation of test =  35 degrees",
                           "Antenna size = 13.0 meters",
                           "Receive polarity of test = RHCP",
                           "Transmitter state during test = ON",
                           "Cold sky delta = 1.00 dB",
                           "G/T Calculation =  24.0464 dB/K",
                           "",
                           "End of Test "
                           "****************************************************************",
                           "",
                           ""}));
}

TEST(ReportText, SolarEntriesNameThePairOfTheirInterval) {
    TestSetup setup;
    setup.m_antennaId = "SUN-1";
    setup.m_station = kStationSanVito;
    setup.m_fluxText = {" 78", "101", "no data", "114", "273", "528"};
    setup.m_transmitter = kTransmitterNone;
    setup.m_polarization = kPolarizationLhcp;
    setup.m_antennaType = kAntennaCassegrain;
    ComputationState state;
    state.m_gt = 22.224609375f;
    state.m_beamFactor = 59.0f;
    const std::pair<std::int32_t, std::vector<std::string>> rows[] = {
        {1, {"Flux used for calculation @1415 =   78", "Flux used for calculation @2695 =  101"}},
        {2,
         {"Flux used for calculation @2695 =  101", "Flux used for calculation @2800 =  no data"}},
        {3,
         {"Flux used for calculation @2800 =  no data", "Flux used for calculation @4995 =  114"}},
        {4, {"Flux used for calculation @4995 =  114", "Flux used for calculation @8800 =  273"}},
        {5, {"Flux used for calculation @8800 =  273", "Flux used for calculation @15400 =  528"}},
        {0, {}},
    };
    for (const auto& [interval, fluxLines] : rows) {
        state.m_fluxInterval = interval;
        std::string expected = Lines(
            {"Start of Test "
             "**************************************************************",
             "", "UTC:Sat Dec 15 14:30:07 2007", "Measurement source = SUN", "Antenna ID = SUN-1",
             "Antenna Type = Cassegrain", "Beam Correction Factor = 59.0",
             "RF frequency of test = 2250 MHz", "Antenna elevation of test =  35 degrees",
             "Antenna size = 13.0 meters", "Receive polarity of test = LHCP",
             "Transmitter state during test = NO Transmitter", "Cold sky delta = 19.01 dB",
             "Solar Flux Measurement station: San Vito", "Flux file time =  2025 Dec 19 2234 UTC"});
        for (const std::string& line : fluxLines) {
            expected += line + "\r\n";
        }
        expected += Lines({"G/T Calculation =  22.2246 dB/K", "",
                           "End of Test "
                           "****************************************************************",
                           "", ""});
        EXPECT_EQ(TestEntry(setup, state, StampAt(kCommand).Text(), " 2025 Dec 19 2234 UTC"),
                  expected)
            << "interval " << interval;
    }
}

TEST(ReportText, CassAEntryAndFormatEdges) {
    TestSetup setup;
    setup.m_source = kSourceCassA;
    setup.m_antennaId = "C";
    setup.m_elevation = 5;
    setup.m_frequency = 400;
    setup.m_transmitter = kTransmitterOff;
    ComputationState state;
    state.m_gt = -3.14159f;
    state.m_beamFactor = 70.0f;
    const std::string entry = TestEntry(setup, state, "UTC:Sat Dec 01 00:00:00 2007", "x");
    EXPECT_NE(entry.find("\r\nMeasurement source = CASS-A\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nAntenna elevation of test =   5 degrees\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nRF frequency of test =  400 MHz\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nTransmitter state during test = OFF\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nCold sky delta = 19.01 dB\r\nG/T Calculation =  -3.1416 dB/K\r\n"),
              std::string::npos)
        << "no station, file time or flux lines for Cass-A";
    setup.m_frequency = 12000;
    EXPECT_NE(TestEntry(setup, state, "", "").find("RF frequency of test = 12000 MHz"),
              std::string::npos);
    // A day below 10 has its leading zero in the file name as in the stamp.
    const UtcStamp first = StampAt(1196467200); // UTC:Sat Dec 01 00:00:00 2007
    EXPECT_EQ(first.Text(), "UTC:Sat Dec 01 00:00:00 2007");
    EXPECT_EQ(ReportFileName(first), "GT2007_01_000000.qrp");
}

TEST(FormulaAppendix, FiftyEightLinesOfSeventySixCharacters) {
    const std::string appendix = FormulaAppendix();
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < appendix.size()) {
        const std::size_t end = appendix.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(appendix.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 58u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);
        if (i == 3) {
            EXPECT_EQ(lines[i], "Wavelength = 3E+8 m/sec / RF frequency in Hz ");
        } else if (!lines[i].empty()) {
            EXPECT_EQ(lines[i].size(), 76u) << "line " << i + 1;
        }
    }
    EXPECT_EQ(lines[0].substr(0, 20), "Mathematical algorit");
    EXPECT_EQ(lines[55], "End of TEST REPORT "
                         "*********************************************************");
    EXPECT_EQ(appendix.substr(appendix.size() - 6), "\r\n\r\n\r\n");
    for (const std::size_t empty : {1, 18, 19, 39, 40, 53, 54, 56, 57}) {
        EXPECT_TRUE(lines[empty].empty()) << "line " << empty + 1;
    }
}

class TestReportFiles : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qlr_report_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TestReport report{dir};

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(TestReportFiles, CreateThenAppendKeepsEarlierBytesExactly) {
    EXPECT_EQ(report.BeginEntry(StampAt(kFormStart)), "GT2007_15_141210.qrp");
    ASSERT_TRUE(report.AddEntry("entry one\r\n").ok);
    EXPECT_TRUE(report.m_reportOpen);
    EXPECT_TRUE(report.m_reportExists);
    EXPECT_EQ(report.m_reportPath, "GT2007_15_141210.qrp");
    EXPECT_EQ(Read("GT2007_15_141210.qrp"), ReportHeader("GT2007_15_141210.qrp") + "entry one\r\n");

    // The user saves an edit with a zero byte in it; the next entry leaves it alone.
    const std::string edited = Read("GT2007_15_141210.qrp") + std::string("note\0kept\r\n", 11);
    std::ofstream(dir / "GT2007_15_141210.qrp", std::ios::binary) << edited;

    EXPECT_EQ(report.BeginEntry(StampAt(kCommand)), "GT2007_15_141210.qrp") << "still open";
    EXPECT_EQ(report.m_reportName, "GT2007_15_143007.qrp");
    ASSERT_TRUE(report.AddEntry("entry two\r\n").ok);
    EXPECT_EQ(Read("GT2007_15_141210.qrp"), edited + "entry two\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "GT2007_15_143007.qrp"));

    ASSERT_TRUE(report.CloseOut().ok);
    EXPECT_FALSE(report.m_reportOpen);
    EXPECT_FALSE(report.m_reportExists);
    EXPECT_EQ(Read("GT2007_15_141210.qrp"), edited + "entry two\r\n" + FormulaAppendix());
    EXPECT_EQ(report.m_reportPath, "GT2007_15_141210.qrp") << "kept after the close-out";
}

TEST_F(TestReportFiles, NothingIsWrittenOverAndFailuresSayWhy) {
    std::ofstream(dir / "GT2007_15_141210.qrp", std::ios::binary) << "an earlier report";
    report.BeginEntry(StampAt(kFormStart));
    const TestReport::WriteResult taken = report.AddEntry("entry\r\n");
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(taken.file, "GT2007_15_141210.qrp");
    EXPECT_EQ(taken.reason, "File exists");
    EXPECT_EQ(Read("GT2007_15_141210.qrp"), "an earlier report");
    EXPECT_FALSE(report.m_reportOpen);
    EXPECT_TRUE(report.m_reportExists) << "set whether or not the file could be written";

    // Created, then removed behind the program's back: the append says so and makes no
    // new file holding the entry alone.
    report.BeginEntry(StampAt(kCommand));
    ASSERT_TRUE(report.AddEntry("first\r\n").ok);
    std::filesystem::remove(dir / "GT2007_15_143007.qrp");
    report.BeginEntry(StampAt(kCommand));
    const TestReport::WriteResult gone = report.AddEntry("second\r\n");
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.reason, "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(dir / "GT2007_15_143007.qrp"));

    // A folder where the report should be: not writable even for root.
    std::filesystem::create_directory(dir / "GT2007_15_143007.qrp");
    EXPECT_FALSE(report.AddEntry("third\r\n").ok);
}

TEST_F(TestReportFiles, ReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: folder permissions are not enforced for root";
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
    report.BeginEntry(StampAt(kFormStart));
    const TestReport::WriteResult result = report.AddEntry("entry\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "Permission denied");
}

} // namespace
} // namespace qlr

namespace qlr {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// An entry that says who wrote it, long enough that torn or interleaved writes would show.
std::string WriterEntry(int writer, int n) {
    std::string entry =
        "Start of Test writer " + std::to_string(writer) + " entry " + std::to_string(n) + "\r\n";
    entry += std::string(300, static_cast<char>('a' + writer)) + "\r\nEnd of Test\r\n";
    return entry;
}

TEST_F(TestReportFiles, ParallelWritersKeepEveryEntryWholeAndOneHeader) {
    constexpr int kWriters = 4;
    constexpr int kEntries = 25;
    const std::filesystem::path path = dir / "GT2007_15_141210.qrp";
    const std::string header = ReportHeader("GT2007_15_141210.qrp");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every writer races to create the same new report, then appends.
            bool ok = CreateReportFile(path, header, WriterEntry(w, 0)).ok;
            for (int n = 1; n < kEntries; ++n) {
                ok = AppendToFile(path, WriterEntry(w, n)).ok && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string report = Read("GT2007_15_141210.qrp");
    EXPECT_EQ(report.rfind(header, 0), 0u) << "the header first";
    EXPECT_EQ(Count(report, header), 1u) << "and only once";
    EXPECT_EQ(Count(report, "Start of Test"), std::size_t{kWriters * kEntries});
    std::size_t expectedSize = header.size();
    for (int w = 0; w < kWriters; ++w) {
        for (int n = 0; n < kEntries; ++n) {
            EXPECT_EQ(Count(report, WriterEntry(w, n)), 1u) << "writer " << w << " entry " << n;
            expectedSize += WriterEntry(w, n).size();
        }
    }
    EXPECT_EQ(report.size(), expectedSize) << "nothing else in between";
}

// A small tmpfs stands for a full disk; only root may mount one.
class FullDisk : public TestReportFiles {
protected:
    std::filesystem::path disk = dir / "disk";
    bool mounted = false;

    void SetUp() override {
        TestReportFiles::SetUp();
        std::filesystem::create_directories(disk);
        const std::string mount =
            "mount -t tmpfs -o size=64k qlr-full-disk '" + disk.string() + "' 2>/dev/null";
        mounted = std::system(mount.c_str()) == 0;
        if (!mounted) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): full-disk case skipped";
        }
    }
    void TearDown() override {
        if (mounted) {
            [[maybe_unused]] const int ignored =
                std::system(("umount '" + disk.string() + "'").c_str());
        }
        TestReportFiles::TearDown();
    }
    // Takes every free byte; removing the filler frees them again.
    void Fill() {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    std::string ReadDisk(const std::string& name) {
        std::ifstream in(disk / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(FullDisk, FailedWritesLeaveTheReportAsItWasAndTheRetryCompletesIt) {
    TestReport onDisk{disk};
    onDisk.BeginEntry(StampAt(kFormStart));
    ASSERT_TRUE(onDisk.AddEntry(WriterEntry(0, 0)).ok);
    const std::string name = onDisk.m_reportPath;
    Fill();
    const std::string before = ReadDisk(name);

    // An entry larger than the slack of the report's last block: only part would fit.
    const std::string big = "Start of Test\r\n" + std::string(9000, 'x') + "\r\nEnd of Test\r\n";
    onDisk.BeginEntry(StampAt(kCommand));
    const TestReport::WriteResult full = onDisk.AddEntry(big);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.reason, "No space left on device");
    EXPECT_EQ(ReadDisk(name), before) << "no half entry";

    // The appendix does not fit either: the report stays open and unchanged.
    const TestReport::WriteResult closeOut = onDisk.CloseOut();
    EXPECT_FALSE(closeOut.ok);
    EXPECT_TRUE(onDisk.m_reportOpen);
    EXPECT_TRUE(onDisk.m_reportExists);
    EXPECT_EQ(ReadDisk(name), before) << "no partial appendix";

    // A new report that cannot be written leaves no file behind.
    TestReport other{disk};
    other.BeginEntry(StampAt(kCommand));
    EXPECT_FALSE(other.AddEntry(big).ok);
    EXPECT_FALSE(std::filesystem::exists(disk / other.m_reportName));

    // Space freed: the retry and the close-out complete the report, entries in pairs.
    std::filesystem::remove(disk / "filler");
    onDisk.BeginEntry(StampAt(kCommand));
    ASSERT_TRUE(onDisk.AddEntry(big).ok);
    ASSERT_TRUE(onDisk.CloseOut().ok);
    EXPECT_FALSE(onDisk.m_reportOpen);
    const std::string report = ReadDisk(name);
    EXPECT_EQ(report, before + big + FormulaAppendix());
    EXPECT_EQ(Count(report, "Start of Test"), Count(report, "End of Test"));
}

TEST_F(TestReportFiles, ACloseOutThatCannotWriteKeepsTheReportOpenUnlessItIsGone) {
    report.BeginEntry(StampAt(kFormStart));
    ASSERT_TRUE(report.AddEntry("entry\r\n").ok);
    const std::filesystem::path path = dir / report.m_reportPath;

    // Something that cannot be appended to stands where the report was.
    std::filesystem::rename(path, dir / "moved.qrp");
    std::filesystem::create_directory(path);
    const TestReport::WriteResult blocked = report.CloseOut();
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.missing);
    EXPECT_TRUE(report.m_reportOpen) << "it can be closed out again later";
    std::filesystem::remove(path);
    std::filesystem::rename(dir / "moved.qrp", path);
    ASSERT_TRUE(report.CloseOut().ok);
    EXPECT_FALSE(report.m_reportOpen);

    // A report removed meanwhile cannot be completed: it is closed, the next test starts
    // a new one.
    report.BeginEntry(StampAt(kCommand));
    ASSERT_TRUE(report.AddEntry("entry\r\n").ok);
    std::filesystem::remove(dir / report.m_reportPath);
    const TestReport::WriteResult gone = report.CloseOut();
    EXPECT_FALSE(gone.ok);
    EXPECT_TRUE(gone.missing);
    EXPECT_FALSE(report.m_reportOpen);
    EXPECT_FALSE(std::filesystem::exists(dir / report.m_reportPath));
}

} // namespace
} // namespace qlr
