/*
 * Checks that a report's text can be read back: its entries in order, the number of blocks that
 * had to be skipped, and the encoding of the fields. GoldenReport() builds one report with the
 * calculation and text functions, and the tests spoil copies of it. The damage falls mostly on the
 * Moon entry in the middle, so the Sun entry before it and the Cas-A entry after it show whether
 * reading recovers. The last test sends a much larger text through a real file and compares the
 * result with reading the same text from memory.
 */
#include "gt/g_over_t.h"
#include "report/formula_appendix.h"
#include "report/report_reader.h"
#include "report/report_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace qlr {
namespace {

// A report as the form writes it: header, a Sun, a Moon and a Cas-A entry, the appendix.
std::string GoldenReport() {
    // Fields not set here keep TestSetup's defaults, among them the 2250 MHz and RHCP that the
    // tests expect back for this entry.
    TestSetup sun;
    sun.m_antennaId = "GS-13M";
    sun.m_fluxText = {"100", "120", "125", "150", "250", "550"};
    ComputationState sunState;
    sunState.m_fluxValue = {100, 120, 125, 150, 250, 550};
    sunState.m_fluxInterval = 1;
    SolarGt(sun, sunState);

    TestSetup moon;
    moon.m_source = kSourceMoon;
    moon.m_noiseDelta = 1.0f;
    // The blank inside the ID shows that the value runs to the end of its line, not to the first
    // blank.
    moon.m_antennaId = "A B";
    moon.m_polarization = kPolarizationLhcp;
    ComputationState moonState;
    LunarGt(moon, moonState);

    TestSetup cass;
    cass.m_source = kSourceCassA;
    cass.m_noiseDelta = 0.44f;
    cass.m_frequency = 4000;
    cass.m_antennaId = "GS-13M";
    ComputationState cassState;
    CassAGt(cass, cassState, 2007);

    // The tests rely on this order: entries[0] is the Sun, [1] the Moon and [2] Cas-A.
    return ReportHeader("GT2007_15_141210.qrp") +
           TestEntry(sun, sunState, "UTC:Sat Dec 15 14:30:07 2007", " 2025 Dec 19 2234 UTC") +
           TestEntry(moon, moonState, "UTC:Sat Dec 15 14:31:00 2007", "") +
           TestEntry(cass, cassState, "UTC:Sat Dec 15 14:32:00 2007", "") + FormulaAppendix();
}

TEST(ReportReader, ReadsEveryEntryAndNotTheAppendix) {
    // The appendix must be neither read as an entry nor counted as a skipped block, hence three
    // entries and zero skipped.
    const ReportContents report = ReadReport(GoldenReport());
    EXPECT_EQ(report.skipped, 0);
    ASSERT_EQ(report.entries.size(), 3u);
    const ReportEntry& sun = report.entries[0];
    EXPECT_EQ(sun.utc, "UTC:Sat Dec 15 14:30:07 2007");
    EXPECT_EQ(sun.antennaId, "GS-13M");
    EXPECT_EQ(sun.source, kSourceSolar);
    EXPECT_EQ(sun.sourceWord, "SUN");
    EXPECT_EQ(sun.frequencyMHz, 2250);
    EXPECT_EQ(sun.polarization, "RHCP");
    EXPECT_EQ(sun.gtText, "22.2246");
    // The number is read from the four decimals in the text, so it equals this literal exactly;
    // the calculation's unrounded result need not.
    EXPECT_EQ(sun.gt, 22.2246);
    EXPECT_EQ(report.entries[1].antennaId, "A B");
    EXPECT_EQ(report.entries[1].polarization, "LHCP");
    EXPECT_EQ(report.entries[1].gtText, "24.0464");
    EXPECT_EQ(report.entries[2].source, kSourceCassA);
    EXPECT_EQ(report.entries[2].frequencyMHz, 4000);
}

TEST(ReportReader, EditedEntriesAreSkippedAndCounted) {
    struct Row {
        const char* what;
        std::string from;
        std::string to;
    };
    // Each edit makes the Moon block unreadable in its own way. With the end marker gone, Cas-A's
    // start line arrives while the Moon block is still open: the Moon is dropped and Cas-A still
    // reads.
    const Row rows[] = {
        {"G/T edited to words", "G/T Calculation =  24.0464 dB/K", "G/T Calculation = about 24"},
        {"source unknown", "Measurement source = MOON", "Measurement source = JUPITER"},
        {"frequency line removed", "RF frequency of test = 2250 MHz\r\nAntenna elevation",
         "Antenna elevation"},
        {"end marker removed",
         "End of Test ****************************************************************\r\n\r\n"
         "\r\nStart of Test ************************************************************"
         "**\r\n\r\nUTC:Sat Dec 15 14:32:00 2007",
         "Start of Test **************************************************************\r\n\r\n"
         "UTC:Sat Dec 15 14:32:00 2007"},
    };
    for (const Row& row : rows) {
        std::string text = GoldenReport();
        // The search starts at the Moon's time stamp because the Sun entry holds the same 2250 MHz
        // line and would be found first from the top.
        const std::size_t moon = text.find("UTC:Sat Dec 15 14:31:00 2007");
        const std::size_t at =
            text.find(row.from, row.from.rfind("End of Test", 0) == 0 ? moon : moon);
        ASSERT_NE(at, std::string::npos) << row.what;
        text.replace(at, row.from.size(), row.to);
        const ReportContents report = ReadReport(text);
        EXPECT_EQ(report.skipped, 1) << row.what;
        ASSERT_EQ(report.entries.size(), 2u) << row.what;
        EXPECT_EQ(report.entries[0].sourceWord, "SUN") << row.what;
        EXPECT_EQ(report.entries[1].sourceWord, "CASS-A") << row.what;
    }
    // Line ends as a Linux editor might save them, and a report cut off mid-entry.
    std::string lf = GoldenReport();
    // After the CR is erased, the LF stands at the same position, so the search can go on from
    // there.
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at)) {
        lf.erase(at, 1);
    }
    EXPECT_EQ(ReadReport(lf).entries.size(), 3u);
    // The cut falls inside the Moon entry: the Sun is whole, and the block left open at the end of
    // the text counts as skipped.
    const std::string cut = GoldenReport().substr(0, GoldenReport().find("G/T Calculation =  24"));
    const ReportContents partial = ReadReport(cut);
    EXPECT_EQ(partial.entries.size(), 1u);
    EXPECT_EQ(partial.skipped, 1);
    EXPECT_TRUE(ReadReport("").entries.empty());
}

TEST(ReportReader, TextIsUtf8AndOlderBytesLatin1) {
    std::string text = GoldenReport();
    text.replace(text.find("Antenna ID = A B"), 16, "Antenna ID = Troms\xC3\xB8-2");
    // The first GS-13M is the Sun's. The literal is in two pieces because "d" is a hex digit and
    // would otherwise be taken into the \xFC escape.
    text.replace(text.find("Antenna ID = GS-13M"), 19,
                 "Antenna ID = S\xFC"
                 "d");
    const ReportContents report = ReadReport(text);
    ASSERT_EQ(report.entries.size(), 3u);
    EXPECT_EQ(report.entries[0].antennaId, "S\u00fcd") << "not UTF-8: taken as Latin-1";
    EXPECT_EQ(report.entries[1].antennaId, "Troms\u00f8-2") << "UTF-8 as it is";
}

TEST(ReportReader, OverlongBlocksAreSkippedWithoutBeingKept) {
    // The first edit is a single line one byte over the line limit; the second is short lines that
    // exceed the block limit together with the entry's own lines.
    for (const std::string& edit :
         {std::string(ReportEntryReader::kMaxLineBytes + 1, 'x') + "\r\n", [] {
              std::string lines;
              for (std::size_t i = 0; i < ReportEntryReader::kMaxBlockLines; ++i) {
                  lines += "note\r\n";
              }
              return lines;
          }()}) {
        std::string text = GoldenReport();
        // Inserted before the Moon's ID, the edit lies inside an open block, so that entry alone
        // is lost.
        text.insert(text.find("Antenna ID = A B"), edit);
        const ReportContents report = ReadReport(text);
        EXPECT_EQ(report.skipped, 1);
        ASSERT_EQ(report.entries.size(), 2u);
        EXPECT_EQ(report.entries[1].sourceWord, "CASS-A") << "the next entry reads again";
    }
}

TEST(ReportReader, AFileReadsAsItsText) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qlr_reader_" + std::to_string(::getpid()) + ".qrp");
    // Entries on both sides of the reading buffer's edges, a very long line among them.
    std::string text = GoldenReport() + std::string(200000, 'y') + "\r\n";
    while (text.size() < 300000) {
        text += GoldenReport();
    }
    text.pop_back(); // no line end after the last line
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << text;
    std::string reason;
    const std::optional<ReportContents> file = ReadReportFile(path, &reason);
    // Removed before the first assertion that could end the test; the read at the end needs the
    // file to be gone.
    std::filesystem::remove(path);
    ASSERT_TRUE(file) << reason;
    const ReportContents memory = ReadReport(text);
    EXPECT_EQ(file->skipped, memory.skipped);
    ASSERT_EQ(file->entries.size(), memory.entries.size());
    // Guards the comparison below against passing on a nearly empty list.
    EXPECT_GT(memory.entries.size(), 50u);
    for (std::size_t i = 0; i < memory.entries.size(); ++i) {
        EXPECT_EQ(file->entries[i].utc, memory.entries[i].utc) << i;
        EXPECT_EQ(file->entries[i].gtText, memory.entries[i].gtText) << i;
    }
    EXPECT_FALSE(ReadReportFile(path, &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

} // namespace
} // namespace qlr
