/*
 * Pins down the bytes of a G/T report and the behaviour of the files that hold it. The text tests
 * compare headers, entries and the appendix with literal lines. The file tests create, append and
 * close out reports in a scratch folder, either through the fixture's report object (BeginEntry,
 * then AddEntry, finally CloseOut) or directly through CreateReportFile and AppendToFile. The
 * direct calls pass a callback that is given the entry's index and returns the record line, so a
 * test can collect the indices. Edits, cuts and torn tails made between the calls show how an
 * index is found and what a failed write leaves behind.
 */
#include "gt/g_over_t.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_reader.h"
#include "report/report_text.h"
#include "report/test_report.h"
#include "report/utc_stamp.h"
#include "support/fixed_clock.h"
#include "support/report_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

namespace qlr {
namespace {

using test_support::FixedClock;
using test_support::kCommand;
using test_support::kFormStart;
using test_support::StampAt;
using test_support::TestReportFiles;

// Ends each line with CR LF, so an empty string in the list stands for a blank line.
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
    // The file name comes from the form's start (14:12:10) and the UTC line from the command
    // (14:30:07), so a mix-up of the two stamps would show.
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

// Interval n names the flux frequencies n and n + 1 of the six: 1 gives 1415 and 2695, 5 gives
// 8800 and 15400. Interval 0 has no pair, and its entry has no flux lines.
TEST(ReportText, SolarEntriesNameThePairOfTheirInterval) {
    TestSetup setup;
    setup.m_antennaId = "SUN-1";
    setup.m_station = kStationSanVito;
    // Flux values are printed as the text they came in, with blanks and words kept: " 78" follows
    // the two blanks after the equals sign as it is, and so does "no data".
    setup.m_fluxText = {" 78", "101", "no data", "114", "273", "528"};
    setup.m_transmitter = kTransmitterNone;
    setup.m_polarization = kPolarizationLhcp;
    setup.m_antennaType = kAntennaCassegrain;
    ComputationState state;
    // The state is filled by hand and no calculation runs, so the interval can change while the
    // G/T line stays at 22.2246.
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
        // The file time brings its own leading blank, which is why the expected line has two
        // blanks after the equals sign.
        EXPECT_EQ(TestEntry(setup, state, StampAt(kCommand).Text(), " 2025 Dec 19 2234 UTC"),
                  expected)
            << "interval " << interval;
    }
}

TEST(ReportText, CassAEntryAndFormatEdges) {
    TestSetup setup;
    setup.m_source = kSourceCassA;
    setup.m_antennaId = "C";
    // Small values show the padding: elevation 5 is set in three places and frequency 400 in four,
    // while 12000 below simply takes the five it needs.
    setup.m_elevation = 5;
    setup.m_frequency = 400;
    setup.m_transmitter = kTransmitterOff;
    ComputationState state;
    // Rounded to four decimals, not cut: -3.14159 prints as -3.1416.
    state.m_gt = -3.14159f;
    state.m_beamFactor = 70.0f;
    const std::string entry = TestEntry(setup, state, "UTC:Sat Dec 01 00:00:00 2007", "x");
    EXPECT_NE(entry.find("\r\nMeasurement source = CASS-A\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nAntenna elevation of test =   5 degrees\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nRF frequency of test =  400 MHz\r\n"), std::string::npos);
    EXPECT_NE(entry.find("\r\nTransmitter state during test = OFF\r\n"), std::string::npos);
    // The file time "x" was passed in but must not appear: the G/T line follows the cold sky line
    // directly.
    EXPECT_NE(entry.find("\r\nCold sky delta = 19.01 dB\r\nG/T Calculation =  -3.1416 dB/K\r\n"),
              std::string::npos)
        << "no station, file time or flux lines for Cass-A";
    setup.m_frequency = 12000;
    EXPECT_NE(TestEntry(setup, state, "", "").find("RF frequency of test = 12000 MHz"),
              std::string::npos);
    // A day below 10 has its leading zero in the file name as in the stamp.
    const UtcStamp first = StampAt(1196467200); // UTC:Sat Dec 01 00:00:00 2007
    EXPECT_EQ(first.Text(), "UTC:Sat Dec 01 00:00:00 2007");
    // The name is made of the year, the day of the month and the time; the month is not part of
    // it.
    EXPECT_EQ(ReportFileName(first), "GT2007_01_000000.qrp");
}

TEST(FormulaAppendix, FiftyEightLinesOfSeventySixCharacters) {
    const std::string appendix = FormulaAppendix();
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < appendix.size()) {
        // Splitting at CR LF pairs only leaves a lone CR or LF inside its line, where the check
        // below finds it.
        const std::size_t end = appendix.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(appendix.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 58u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);
        // The wavelength line is the one text line that is not 76 characters wide, and its
        // trailing blank belongs to it.
        if (i == 3) {
            EXPECT_EQ(lines[i], "Wavelength = 3E+8 m/sec / RF frequency in Hz ");
        } else if (!lines[i].empty()) {
            EXPECT_EQ(lines[i].size(), 76u) << "line " << i + 1;
        }
    }
    EXPECT_EQ(lines[0].substr(0, 20), "Mathematical algorit");
    EXPECT_EQ(lines[55], "End of TEST REPORT "
                         "*********************************************************");
    // Three line ends: that of the last text line and those of the two blank lines after it.
    EXPECT_EQ(appendix.substr(appendix.size() - 6), "\r\n\r\n\r\n");
    // The loop above accepts a blank line anywhere; these zero-based indices fix where the blank
    // lines are.
    for (const std::size_t empty : {1, 18, 19, 39, 40, 53, 54, 56, 57}) {
        EXPECT_TRUE(lines[empty].empty()) << "line " << empty + 1;
    }
}

TEST_F(TestReportFiles, CreateThenAppendKeepsEarlierBytesExactly) {
    EXPECT_EQ(report.BeginEntry(StampAt(kFormStart)), "GT2007_15_141210.qrp");
    ASSERT_TRUE(report.AddEntry("entry one\r\n").ok);
    EXPECT_TRUE(report.m_reportOpen);
    EXPECT_TRUE(report.m_reportExists);
    EXPECT_EQ(report.m_reportPath, "GT2007_15_141210.qrp");
    EXPECT_EQ(Read("GT2007_15_141210.qrp"), ReportHeader("GT2007_15_141210.qrp") + "entry one\r\n");

    // The user saves an edit with a zero byte in it; the next entry leaves it alone.
    const std::string edited = Read("GT2007_15_141210.qrp") + std::string("note\0kept\r\n", 11);
    // Opening without the append flag empties the file first, so the edited text takes the place
    // of the old one. The explicit length 11 above carries the text past its zero byte, where a C
    // string would end.
    std::ofstream(dir / "GT2007_15_141210.qrp", std::ios::binary) << edited;

    // While a report is open, BeginEntry returns the open report's name, although m_reportName
    // already takes the new stamp. The entry goes to the open report, and no file of the new name
    // appears.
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

TEST_F(TestReportFiles, EachRecordNamesItsEntryWhenOthersWriteOrCutTheReport) {
    const std::filesystem::path path = dir / "r.qrp";
    std::vector<int> indices;
    // Collects the index given to each entry, in the order of the writes, so one comparison at the
    // end covers the whole sequence.
    const RecordLine record = [&indices](int entry, std::int64_t) {
        indices.push_back(entry);
        return "{\"entry\":" + std::to_string(entry) + "}\n";
    };
    const std::string entry = "Start of Test ****\r\nbody\r\nEnd of Test ****\r\n";
    ASSERT_TRUE(CreateReportFile(path, ReportHeader("r.qrp"), entry, &record).ok);
    ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
    // Another writer appends two entries and a close-out meanwhile.
    std::ofstream(path, std::ios::binary | std::ios::app) << entry << entry << FormulaAppendix();
    ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
    // A hand edit cuts the report back to its first entry.
    const std::string text = Read("r.qrp");
    // Looking from one character past the first "Start of Test" finds the second, and everything
    // before that is kept. The text was read into memory beforehand, because opening the stream
    // empties the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << text.substr(0, text.find("Start of Test", text.find("Start of Test") + 1));
    ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
    // Indices start at 1. The foreign entries are 3 and 4, so the next own entry is 5; the
    // appendix adds none. After the cut one entry is left, and the next is 2 again.
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 5, 2}));
}

// A process's first entry takes its index from the record's last line while the report is
// as that line left it (no count of a report that may hold 10^5 entries), and counts when
// the report changed since. A same-length edit that a count would see shows which was used.
TEST_F(TestReportFiles, AFirstEntryTakesItsIndexFromTheRecordWhileTheReportIsAsItLeftIt) {
    const std::filesystem::path path = dir / "r.qrp";
    std::vector<int> indices;
    // Unlike the lines in the other tests, this one carries the report's size beside the index, so
    // the last line can be held against the report as it stands now.
    const RecordLine record = [&indices](int entry, std::int64_t size) {
        indices.push_back(entry);
        return "{\"kind\":\"test\",\"utc\":\"x\",\"entry\":" + std::to_string(entry) +
               ",\"report_size\":" + std::to_string(size) + "}\n";
    };
    const std::string entry = "Start of Test ****\r\nbody\r\nEnd of Test ****\r\n";
    // This process forgets what it knows of r.qrp once it writes another report.
    const auto forget = [&] {
        const RecordLine none = [](int, std::int64_t) { return std::string("{}\n"); };
        const std::filesystem::path other = dir / "other.qrp";
        // Removed first so that the second call creates the file anew rather than meeting the one
        // from the first call.
        std::filesystem::remove(other);
        // ASSERT_TRUE needs a function that returns void, as this lambda does; a failure leaves
        // the lambda, not the test.
        ASSERT_TRUE(CreateReportFile(other, "h\r\n", entry, &none).ok);
    };
    ASSERT_TRUE(CreateReportFile(path, ReportHeader("r.qrp"), entry, &record).ok);
    ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
    forget();
    // Another writer's entry without a record: the sizes differ, the report is counted.
    std::ofstream(path, std::ios::binary | std::ios::app) << entry;
    // Three entries are in the file by now, one of them unknown to the record, so this one must
    // become 4 and not 3.
    ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
    forget();
    // An edit of the same length hides an entry from a count; the record still fits.
    std::string text = Read("r.qrp");
    // Changes the S of the first entry's start line: the size stays the same, but a count now
    // finds three entries instead of four.
    text[text.find("Start of Test")] = 'X';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
    // The last index tells the two ways apart: the record's last line says 4, which gives 5, while
    // a count would have given 4.
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(CountReportEntries(path), 4) << "a count sees the edit";
}

// Entries are counted a block of 1 MiB at a time: a "Start of Test" across the blocks' seam,
// or at a block's first byte after a line end in the block before, is one entry; the same
// words within a line are none.
TEST_F(TestReportFiles, EntriesAcrossTheCountsBlocksAreCountedOnce) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    // The 13 characters of "Start of Test" are placed to end exactly at the seam, to be split
    // after "Start", to be split after the S, to begin the new block right after a line end in the
    // old one, and to begin at its second byte.
    for (const std::size_t at : {kBlock - 13, kBlock - 5, kBlock - 1, kBlock, kBlock + 1}) {
        std::string text = "Start of Test *\r\nnot Start of Test *\r\n";
        // The filler and its LF bring the text to exactly the wanted length, so the next line
        // starts at that offset.
        text += std::string(at - 1 - text.size(), 'x') + "\n";
        text += "Start of Test *\r\n" + std::string(5000, 'y') + "\nStart of Test *\r\n";
        ASSERT_EQ(text.find("Start of Test", at - 2), at);
        std::ofstream(dir / "big.qrp", std::ios::binary | std::ios::trunc) << text;
        // The three are the first line, the one at the seam and the one after the long line; the
        // words after "not" do not count.
        EXPECT_EQ(CountReportEntries(dir / "big.qrp"), 3) << "at " << at;
    }
}

// A writer killed mid-line leaves a report or a record without its last line end: the next
// entry starts a line of its own, and each index is the one the report's readers count
// (a line that starts "Start of Test " after an LF or a lone CR, never one glued to text).
TEST_F(TestReportFiles, ATornTailIsEndedBeforeTheNextEntryAndIndicesAreTheReadersOwn) {
    const std::filesystem::path path = dir / "r.qrp";
    std::vector<int> indices;
    const RecordLine record = [&indices](int entry, std::int64_t) {
        indices.push_back(entry);
        return "{\"entry\":" + std::to_string(entry) + "}\n";
    };
    const MoonTest moon;
    const std::string entry = TestEntry(moon.setup, moon.state, StampAt(kCommand).Text(), "");
    ASSERT_TRUE(CreateReportFile(path, ReportHeader("r.qrp"), entry, &record).ok);
    const std::string whole = Read("r.qrp");
    // The cases differ in whether the torn text already counts as an entry. "Start of Test"
    // without the blank after it does not; with the blank it does, also after a lone CR.
    struct Tail {
        const char* report; // appended to the report as a killed writer left it
        const char* record;
        int readersCount; // entries the readers count before the next one
    };
    for (const Tail& tail :
         {Tail{"Start of Test ****\r\nAnten", "{\"entry\":2", 2}, Tail{"Start of Te", "", 1},
          Tail{"Start of Test", "", 1}, Tail{"Start of Test ****\r", "{\"ent", 2},
          Tail{"x\rStart of Test **", "", 2}}) {
        // Both files are written anew in each round: one whole entry and its record, each followed
        // by the torn piece.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole << tail.report;
        std::ofstream(RecordPathFor(path), std::ios::binary | std::ios::trunc) << "{\"entry\":1}\n"
                                                                               << tail.record;
        indices.clear();
        // The first append meets the torn tail, the second a file that ends properly; their
        // indices must still follow one another.
        ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
        ASSERT_TRUE(AppendToFile(path, entry, &record).ok);
        const std::string text = Read("r.qrp");
        // The entry begins after the tail and the line end added to it: two bytes for CR LF, but
        // one where the tail already ended in CR and lacked only the LF.
        EXPECT_EQ(text.substr(whole.size()).find(entry),
                  std::string(tail.report).size() +
                      (std::string(tail.report).back() == '\r' ? 1 : 2))
            << tail.report;
        const ReportContents read = ReadReport(text);
        // The torn entry is not among the entries read, yet it takes up an index. After "Start of
        // Test ****" and "Anten" the two new entries are 3 and 4, although they are second and
        // third in the list.
        ASSERT_EQ(read.entries.size(), 3u) << tail.report;
        EXPECT_EQ(read.entries[1].index, tail.readersCount + 1) << tail.report;
        EXPECT_EQ(indices, (std::vector<int>{read.entries[1].index, read.entries[2].index}))
            << tail.report;
        EXPECT_EQ(CountReportEntries(path), tail.readersCount + 2) << tail.report;
        const std::string lines = Read("r.qrp.jsonl");
        // A torn record line is ended with an LF before the new record. With no torn piece, the
        // new line alone is looked for.
        EXPECT_NE(lines.find(std::string(tail.record) + (*tail.record ? "\n" : "") +
                             "{\"entry\":" + std::to_string(indices[0]) + "}\n"),
                  std::string::npos)
            << lines;
    }
}

TEST_F(TestReportFiles, NothingIsWrittenOverAndFailuresSayWhy) {
    // The name is the one BeginEntry derives from the form's start, so the new report meets a file
    // that it did not write.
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
    // The report is still open at this point, so the second entry is an append, not the start of a
    // new file.
    std::filesystem::remove(dir / "GT2007_15_143007.qrp");
    report.BeginEntry(StampAt(kCommand));
    const TestReport::WriteResult gone = report.AddEntry("second\r\n");
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.reason, "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(dir / "GT2007_15_143007.qrp"));

    // A folder where the report should be: not writable even for root.
    std::filesystem::create_directory(dir / "GT2007_15_143007.qrp");
    // No BeginEntry comes before this, so the entry still goes to the name that is now a folder.
    EXPECT_FALSE(report.AddEntry("third\r\n").ok);
}

} // namespace
} // namespace qlr

namespace qlr {
namespace {

// Two failures with different outcomes: if the file cannot be written, the report stays open for
// another try; if it is gone, WriteResult::missing is set and the report is closed.
TEST_F(TestReportFiles, ACloseOutThatCannotWriteKeepsTheReportOpenUnlessItIsGone) {
    report.BeginEntry(StampAt(kFormStart));
    ASSERT_TRUE(report.AddEntry("entry\r\n").ok);
    const std::filesystem::path path = dir / report.m_reportPath;

    // Something that cannot be appended to stands where the report was.
    std::filesystem::rename(path, dir / "moved.qrp");
    // Opening a folder for writing fails whatever the permissions, so the case also works when the
    // tests run as root.
    std::filesystem::create_directory(path);
    const TestReport::WriteResult blocked = report.CloseOut();
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.missing);
    EXPECT_TRUE(report.m_reportOpen) << "it can be closed out again later";
    // The empty folder has to go first, since a file cannot be renamed onto a folder.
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
    // The close-out must not create a file that would hold the appendix alone.
    EXPECT_FALSE(std::filesystem::exists(dir / report.m_reportPath));
}

} // namespace
} // namespace qlr
