// quillary-cli batch, run as a process on small campaign files.

#include "gt/c_format.h"
#include "gt/g_over_t.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"
#include "support/cli_runner.h"
#include "support/fixed_clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qlr::test_support {
namespace {

class Batch : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qlr_batch_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return "'" + path.string() + "'";
    }
    static std::string Example() { return std::string(QLR_FIXTURES) + "/campaign/example.csv"; }
};

// What only a POSIX system can show (links, signals): not run against the Windows build.
class BatchPosix : public Batch {};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Batch, TheExampleCampaign) {
    const Outcome o = RunCli("batch " + Example() + " --year 2026");
    EXPECT_EQ(o.status, 2) << "the last row cannot be computed";
    EXPECT_EQ(o.err, "") << "nothing on stderr in a pipe";
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 10u) << o.out;
    EXPECT_EQ(lines[0], "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,"
                        "published_gt,published_difference_db,expanded_uncertainty_db,error");
    // The Sun has no published model; its flux is taken as 10 % uncertain: 2 x 0.414 dB.
    EXPECT_EQ(lines[1], "1,S-2250-R,sun,22.2246094,22.2246,70,1,,,,0.87,");
    // The Moon's flux model is 4.34 % uncertain: 2 x 0.185 dB.
    EXPECT_EQ(lines[4], "4,M-2250-R,moon,24.001173,24.0012,70,,,24.0218,0.02,0.38,");
    EXPECT_EQ(
        lines[6].rfind("6,C-2250-R,cass-a,23.7778339,23.7778,70,,The noise rise of 0.46 dB", 0), 0u)
        << lines[6];
    EXPECT_EQ(lines[8].rfind("8,X-7300-R,sun,23.0725994,23.0726,59,4,Measurements below 10 "
                             "degrees may not be as accurate as desired; The aperture",
                             0),
              0u)
        << lines[8];
    EXPECT_EQ(lines[9], "9,X-bad,sun,,,,,,,,,--delta: '0.0': the G/T is not defined for a "
                        "noise delta of 0 dB or less");

    // The same figures as gt, for every computed row.
    const Outcome single = RunCli("gt --source sun --delta 18.97 --flux 100,120,125,150,250,550 "
                                  "--json");
    EXPECT_EQ(nlohmann::json::parse(single.out)["gt"].dump(), "22.1840973");
    EXPECT_EQ(lines[2], "2,S-2250-L,sun,22.1840973,22.1841,70,1,,,,0.87,");

    // Several readings: the figure of their mean rise, as gt gives it, and the type A term
    // in the JSON Lines form.
    const Outcome jsonl = RunCli("batch " + Example() + " --year 2026 --format jsonl");
    const std::vector<std::string> rows = Lines(jsonl.out);
    ASSERT_EQ(rows.size(), 9u);
    const nlohmann::json moon = nlohmann::json::parse(rows[4]);
    EXPECT_EQ(moon["id"], "M-8400-R");
    const Outcome gt = RunCli("gt --source moon --delta 3.11,3.07,3.15 --frequency 8400 "
                              "--elevation 44 --moon-fraction 0.93 --year 2026 --json");
    EXPECT_EQ(moon["gt"], nlohmann::json::parse(gt.out)["gt"]);
    EXPECT_TRUE(moon["steps"].contains("Moontemp"));
    EXPECT_EQ(nlohmann::json::parse(rows[8])["gt"], nullptr);

    // The judgement as gt --json gives it: warnings as an array, the published model and
    // the uncertainty as objects.
    const nlohmann::json low = nlohmann::json::parse(rows[7]);
    ASSERT_TRUE(low["warnings"].is_array());
    EXPECT_EQ(low["warnings"][0],
              "Measurements below 10 degrees may not be as accurate as desired");
    EXPECT_EQ(moon["published"]["model"], "Daywitt (1984) lunar brightness model");
    EXPECT_EQ(moon["uncertainty"]["readings"].size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(rows[0])["warnings"], nlohmann::json::array());
    EXPECT_FALSE(nlohmann::json::parse(rows[0]).contains("published"));
}

TEST_F(Batch, TextIsUtf8) {
    const std::string input = Write("utf8.csv", "id,source,delta\nS\xC3\xBC"
                                                "d,moon,1\nLatin \xFC,moon,1\nx,m\xC3\xB6on,1\n");
    const Outcome o = RunCli("batch " + input + " --format jsonl");
    const std::vector<std::string> rows = Lines(o.out);
    ASSERT_EQ(rows.size(), 3u) << o.out;
    EXPECT_EQ(nlohmann::json::parse(rows[0])["id"], "S\u00fcd");
    EXPECT_EQ(nlohmann::json::parse(rows[1])["id"], "Latin \u00fc") << "not UTF-8: Latin-1";
    const nlohmann::json bad = nlohmann::json::parse(rows[2]);
    EXPECT_EQ(bad["source"], "m\u00f6on");
    EXPECT_NE(bad["error"].get<std::string>().find("'m\u00f6on'"), std::string::npos) << bad;
}

TEST_F(Batch, ReportEntriesAreTheFormsBytes) {
    const std::string report = (dir / "campaign.qrp").string();
    const Outcome o = RunCli("batch " + Example() + " --year 2026 --report '" + report + "'");
    EXPECT_EQ(o.err, "");
    const std::string written = Slurp(report);
    EXPECT_EQ(written.rfind(ReportHeader("campaign.qrp"), 0), 0u);

    // Row 1 as the form writes it: its stamp from the time column, the G/T read back from
    // the six-digit field.
    TestSetup setup;
    setup.m_noiseDelta = 19.01f;
    setup.m_antennaId = "GS-13M";
    setup.m_fluxText = {"100", "120", "125", "150", "250", "550"};
    ComputationState state;
    state.m_fluxValue = {100, 120, 125, 150, 250, 550};
    state.m_fluxInterval = 1;
    SolarGt(setup, state);
    state.m_gt = 22.2246f;
    UtcStamp stamp;
    stamp.UpdateUtcStamp(FixedClock(1797412320)); // 2026-12-16T09:12:00Z
    const std::string first = TestEntry(setup, state, stamp.Text(), "");
    EXPECT_EQ(written.substr(ReportHeader("campaign.qrp").size(), first.size()), first);

    std::size_t entries = 0;
    for (auto at = written.find("Start of Test"); at != std::string::npos;
         at = written.find("Start of Test", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 8u) << "8 computed rows, one with several readings";
    EXPECT_NE(written.find("Cold sky delta = 3.11 dB"), std::string::npos)
        << "the entry of several readings holds their mean rise";

    // A second run appends; nothing is written over.
    RunCli("batch " + Example() + " --year 2026 --report '" + report + "'");
    EXPECT_EQ(Slurp(report).rfind(written, 0), 0u);
}

TEST_F(Batch, MalformedInputIsARowErrorNeverAShiftOfColumns) {
    const std::string input = Write("bad.csv", "\xEF\xBB\xBFsource,delta,id\r\n"
                                               "moon,1,\"first, with a comma\"\r\n"
                                               "moon,1,\"two\nlines\"\r\n"
                                               "moon,1,x,extra\r\n"
                                               "moon,1\r\n"
                                               "moon,1,\"closed\"junk\r\n"
                                               "moon,1,last\r\n"
                                               "moon,1,\"never closed\r\n"
                                               "moon,1,swallowed\r\n");
    const Outcome o = RunCli("batch " + input);
    EXPECT_EQ(o.status, 2);
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_GE(lines.size(), 9u) << o.out;
    // Fraction 0.5 at 2250 MHz: the published model is 0.07 dB lower (23.98009 dB/K).
    EXPECT_EQ(lines[1],
              "1,\"first, with a comma\",moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.38,");
    EXPECT_EQ(lines[2], "2,\"two");
    EXPECT_EQ(lines[3], "lines\",moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.38,");
    EXPECT_EQ(lines[4], "3,x,moon,,,,,,,,,line 5: 4 cells where the header has 3");
    EXPECT_EQ(lines[5], "4,,moon,,,,,,,,,line 6: 2 cells where the header has 3");
    EXPECT_EQ(lines[6], "5,closed,moon,,,,,,,,,line 7: text after a closing quote");
    EXPECT_EQ(lines[7], "6,last,moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.38,");
    EXPECT_EQ(lines[8].rfind("7,", 0), 0u);
    EXPECT_NE(o.out.find(",line 9: unterminated quote\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("\n8,"), std::string::npos) << "the rest belongs to the open quote";
}

TEST_F(Batch, HeadersAndFilesRefusedBeforeAnyRow) {
    struct Row {
        std::string header;
        int status;
        std::string says;
    };
    const Row rows[] = {
        {"source,delta,delta", 2, "batch: the header names the column 'delta' twice"},
        {"source,delta,frequncy", 2, "batch: unknown column 'frequncy'"},
        {"", 2, "batch: the input has no header line"},
    };
    for (const Row& row : rows) {
        const Outcome o = RunCli(
            "batch " + Write("h.csv", row.header.empty() ? "" : row.header + "\nmoon,1,2\n"));
        EXPECT_EQ(o.status, row.status) << row.header;
        EXPECT_EQ(o.out, "") << row.header;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
    const Outcome missing = RunCli("batch " + (dir / "none.csv").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);

    const Outcome ok = RunCli("batch " + Write("ok.csv", "source,delta\nmoon,1\ncass-a,0.6\n") +
                              " --year 2007 --output '" + (dir / "out.csv").string() + "'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(Lines(Slurp(dir / "out.csv")).size(), 3u);
}

// A bash function: "caught PID" holds once that process is the program (no longer the
// shell that starts it, which catches SIGINT itself) and catches SIGINT (a program started
// in the background ignores it until its own handler is in).
constexpr char kCaughtSigint[] =
    "caught() { local c; [ \"$(cat /proc/$1/comm 2>/dev/null)\" != bash ] && "
    "c=$(awk '/^SigCgt/{print $2}' /proc/$1/status 2>/dev/null) && (( 0x$c & 2 )); }\n";

// Runs a bash script (with $CLI the program under test) and returns what it prints.
std::string Bash(const std::filesystem::path& dir, const std::string& script) {
    std::ofstream(dir / "run.sh") << "CLI='" << CliCommand() << "'\n" << script << '\n';
    FILE* pipe = ::popen(("bash '" + (dir / "run.sh").string() + "'").c_str(), "r");
    std::string out;
    char buffer[256];
    std::size_t got = 0;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    if (pipe) {
        ::pclose(pipe);
    }
    return out;
}

TEST_F(Batch, AProgressLineOnlyWhenAskedFor) {
    // A progress line only when asked for (or on a terminal), cleared at the end.
    const Outcome progress =
        RunCli("batch --progress always " + Write("in.csv", "source,delta\nmoon,1\n"));
    EXPECT_EQ(progress.status, 0);
    EXPECT_NE(progress.err.find("1 rows, "), std::string::npos) << progress.err;
    EXPECT_EQ(progress.err.substr(progress.err.size() - 4), "\r\x1b[K");
}

TEST_F(Batch, ReportSummaryReadsWhatTheCampaignWrote) {
    const std::string report = (dir / "r.qrp").string();
    RunCli("batch " + Example() + " --year 2026 --report '" + report + "'");
    // A user's edit makes one entry unreadable.
    std::string text = Slurp(report);
    const std::size_t at = text.find("G/T Calculation =  24.0012 dB/K");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 31, "G/T Calculation = see notebook");
    std::ofstream(report, std::ios::binary) << text;
    RunCli("close-out '" + report + "'");

    const Outcome summary = RunCli("report-summary '" + report + "'");
    EXPECT_EQ(summary.status, 0);
    const std::vector<std::string> lines = Lines(summary.out);
    ASSERT_EQ(lines.size(), 7u) << summary.out;
    EXPECT_EQ(lines[0], "UTC:Wed Dec 16 09:12:00 2026\tGS-13M\tSUN\t2250\tRHCP\t22.2246");
    EXPECT_EQ(lines[6], "UTC:Thu Dec 17 08:02:00 2026\tGS-7M\tSUN\t7300\tRHCP\t23.0726");
    EXPECT_EQ(summary.err, "quillary-cli: 1 entries could not be read and were skipped\n");

    const nlohmann::json json =
        nlohmann::json::parse(RunCli("report-summary '" + report + "' --json").out);
    EXPECT_EQ(json["skipped"], 1);
    ASSERT_EQ(json["entries"].size(), 7u);
    EXPECT_EQ(json["entries"][4]["source"], "cass-a");
    EXPECT_EQ(json["entries"][4]["polarization"], "rhcp");
    EXPECT_EQ(json["entries"][4]["frequency_mhz"], 2250);
    EXPECT_EQ(json["entries"][4]["gt"], 23.7778);

    const Outcome missing = RunCli("report-summary '" + (dir / "none.qrp").string() + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
}

TEST_F(Batch, ReportSummaryReadsACampaignOfAnySize) {
    // 2000 tests with a UTF-8 antenna identifier: over 1 MiB of report.
    std::string csv = "source,delta,antenna_id,polarization,transmitter,time\n";
    for (int i = 0; i < 2000; ++i) {
        csv += "moon," + std::to_string(1.0 + (i % 50) * 0.01) +
               ",Troms\xC3\xB8-2,rhcp,off,2026-12-16T09:12:00Z\n";
    }
    const std::string report = (dir / "big.qrp").string();
    ASSERT_EQ(RunCli("batch " + Write("big.csv", csv) + " --report '" + report + "'").status, 0);
    ASSERT_GT(std::filesystem::file_size(report), 1024u * 1024u);

    const Outcome o = RunCli("report-summary '" + report + "' --json");
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json json = nlohmann::json::parse(o.out);
    ASSERT_EQ(json["entries"].size(), 2000u);
    EXPECT_EQ(json["entries"][1999]["antenna_id"], "Troms\u00f8-2");
    EXPECT_EQ(json["entries"][0]["gt"], 24.0464);
    EXPECT_EQ(json["skipped"], 0);
    EXPECT_EQ(o.out.back(), '\n');
    const Outcome text = RunCli("report-summary '" + report + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(Lines(text.out).size(), 2000u);
    EXPECT_NE(text.out.find("\tTroms\xC3\xB8-2\t"), std::string::npos);
}

TEST(GeneralFormat, SameBytesAsPrintf) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  70.0,
                                  22.224609375,
                                  1e-7,
                                  123456789.0,
                                  1e21,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // And many floats of every magnitude, as the G/T is stored.
    std::uint32_t bits = 12345;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
    }
    // And doubles of the magnitudes a campaign writes, with all their digits, near the
    // places where the digits roll over.
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        const double unit = static_cast<double>(bits) / 4294967296.0;
        values.push_back((i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 19 - 5));
    }
    // And doubles of every bit pattern, as "%.17g" writes them.
    std::uint64_t wide = 987654321;
    for (int i = 0; i < 20000; ++i) {
        wide = wide * 6364136223846793005u + 1442695040888963407u;
        double d = 0;
        std::memcpy(&d, &wide, sizeof d);
        values.push_back(d);
    }
    // Whole numbers of as many digits as shown, and one more.
    for (const double whole : {9.0, 59.0, -70.0, 100.0, 999999.0, 1000000.0, -999999999.0,
                               1000000000.0, 123456789012.0}) {
        values.push_back(whole);
    }
    for (const double edge :
         {9.9999995, 99.999995, 0.99999999995, 999999.5, 0.00010000005, 1e-4, 0.000099999999, 1e14,
          99999999999999.9, 1e15, 0.5, 2.5, 1234567.0, 12345678.5}) {
        values.push_back(edge);
        values.push_back(std::nextafter(edge, 0.0));
        values.push_back(std::nextafter(edge, 1e300));
    }
    for (const double v : values) {
        for (const int precision : {6, 9, 17}) {
            std::string fast;
            AppendGeneral(fast, v, precision);
            ASSERT_EQ(fast, FormatC("%.*g", precision, v)) << precision;
        }
        for (const int precision : {0, 1, 2, 6}) {
            std::string fixed;
            AppendFixed(fixed, v, precision);
            ASSERT_EQ(fixed, FormatC("%.*f", precision, v)) << precision;
        }
        // Widths as a report entry writes them ("%2.1f", "%4.2f", "%6.4f").
        for (const auto& [width, precision] : {std::pair{2, 1}, {4, 2}, {6, 4}, {12, 2}}) {
            std::string padded = "x";
            AppendFixed(padded, v, precision, width);
            ASSERT_EQ(padded, "x" + FormatC("%*.*f", width, precision, v)) << width;
        }
        if (std::fabs(v) < 1e15) {
            std::string whole;
            AppendInt(whole, static_cast<long long>(v), 4);
            ASSERT_EQ(whole, FormatC("%4lld", static_cast<long long>(v)));
        }
    }
    // Halves at the rounding edge, as differences in dB come out.
    for (const double v : {0.005, 0.015, 0.125, -0.275, 2.675, 1e-3, -0.0049, 0.995, 99.995, -0.0,
                           0.004999999999, 123456.785}) {
        std::string fixed;
        AppendFixed(fixed, v, 2);
        EXPECT_EQ(fixed, FormatC("%.2f", v)) << v;
    }
}

std::string MoonRows(int count, bool withReportFields) {
    std::string csv =
        withReportFields ? "source,delta,antenna_id,polarization,transmitter\n" : "source,delta\n";
    for (int i = 0; i < count; ++i) {
        csv += "moon," + std::to_string(1 + i % 9) + (withReportFields ? ",A,rhcp,off\n" : "\n");
    }
    return csv;
}

// Every line of a batch output is a whole row: the header's twelve columns.
void ExpectWholeRows(const std::string& out) {
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "the last row is whole";
    for (const std::string& line : Lines(out)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 11) << line;
    }
}

TEST_F(Batch, RecordsHaveABoundAndMemoryStaysFlat) {
    // A cell of 3 MiB: its row is an error naming its line; the next row computes.
    const std::string big = Write("big.csv", "source,delta,id\nmoon,1," +
                                                 std::string(3 << 20, 'x') + "\nmoon,1,next\n");
    const Outcome o = RunCli("batch " + big);
    EXPECT_EQ(o.status, 2);
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 3u) << o.out.substr(0, 300);
    EXPECT_EQ(lines[1], "1,,,,,,,,,,,line 2: a record of more than 1 MiB");
    EXPECT_EQ(lines[2].rfind("2,next,moon,24.0464306", 0), 0u);

    // Passed over by RFC 4180's rules: a quote inside an unquoted field is text, a quoted
    // field with its doubled quotes and line breaks is one field; no row after it vanishes.
    const struct {
        const char* what;
        std::string record;
    } oversized[] = {
        {"1100 fields ending in a quote inside a field",
         [] {
             std::string cells = "moon,1";
             for (int i = 0; i < 1100; ++i) {
                 cells += ",a";
             }
             return cells + ",12\"in";
         }()},
        {"1100 fields, a quoted one with a line break and doubled quotes",
         [] {
             std::string cells = "moon,1";
             for (int i = 0; i < 1100; ++i) {
                 cells += i == 1050 ? ",\"say \"\"x\"\",\nnext\"" : ",a";
             }
             return cells;
         }()},
        {"a 2 MiB field with a quote inside", "moon,1,x" + std::string(2 << 20, 'y') + "\"z"},
    };
    for (const auto& [what, record] : oversized) {
        const Outcome passed = RunCli(
            "batch " + Write("over.csv", "source,delta,id\n" + record + "\nmoon,1,a\nmoon,2,b\n"));
        const std::vector<std::string> rows = Lines(passed.out);
        ASSERT_EQ(rows.size(), 4u) << what << "\n" << passed.out.substr(0, 300);
        EXPECT_NE(rows[1].find(",line 2: a record of more than "), std::string::npos) << what;
        EXPECT_EQ(rows[2].rfind("2,a,moon,", 0), 0u) << what << ": " << rows[2];
        EXPECT_EQ(rows[3].rfind("3,b,moon,", 0), 0u) << what << ": " << rows[3];
    }

    // A quote opened on line 2 and never closed: one error, then the end.
    const Outcome open = RunCli(
        "batch " + Write("open.csv", "source,delta,id\nmoon,1,\"" + std::string(3 << 20, 'q')));
    EXPECT_EQ(Lines(open.out).size(), 2u);
    EXPECT_NE(open.out.find(",line 2: a record of more than 1 MiB\n"), std::string::npos);

    // NUL bytes without a line end: the header cannot be read; one line, at once.
    const Outcome zeros = RunCli("batch " + Write("zeros.csv", std::string(3 << 20, '\0')));
    EXPECT_EQ(zeros.status, 2);
    EXPECT_EQ(zeros.err, "quillary-cli: batch: header: line 1: a record of more than 1 MiB\n");

    // A hostile header: at most a few names, escaped, and how many more.
    std::string header = "source,delta";
    for (int i = 0; i < 12; ++i) {
        header += ",x" + std::to_string(i);
    }
    header[header.size() - 1] = '\0';
    const Outcome names = RunCli("batch " + Write("names.csv", header + "\n"));
    EXPECT_EQ(names.err, "quillary-cli: batch: unknown column 'x0', 'x1', 'x2', 'x3', 'x4' and 7 "
                         "more (columns: the gt option names with _ for -, flux_1415 ... "
                         "flux_15400, time, id)\n");
    std::string wide = "source";
    for (int i = 0; i < 2000; ++i) {
        wide += ",c";
    }
    const Outcome tooWide = RunCli("batch " + Write("wide.csv", wide + "\n"));
    EXPECT_EQ(tooWide.err,
              "quillary-cli: batch: header: line 1: a record of more than 1024 fields\n");
}

TEST_F(Batch, CellsAndTimesAreReadStrictly) {
    struct Row {
        const char* cells;
        const char* error; // empty: the row computes
    };
    const Row rows[] = {
        {"\"19,01\",2026-12-16T14:05:00Z",
         "delta: '19,01' has a comma: write the decimal point (19.01); several readings are "
         "separated by ';'"},
        {"19.01;19.02,2026-12-16T14:05:00Z", ""},
        {"n/a,2026-12-16T14:05:00Z", "--delta: 'n/a' is not a number"},
        {"1;x,2026-12-16T14:05:00Z",
         "--delta: '1,x' is not a number or a list of numbers separated by commas"},
        {"1,2026-02-31T00:00:00Z",
         "time: '2026-02-31T00:00:00Z' is not a UTC time such as 2026-12-16T14:05:00Z"},
        {"1,2026-12-16T-1:-5:-9Z",
         "time: '2026-12-16T-1:-5:-9Z' is not a UTC time such as 2026-12-16T14:05:00Z"},
        {"1,2026-02-29T12:00:00Z",
         "time: '2026-02-29T12:00:00Z' is not a UTC time such as 2026-12-16T14:05:00Z"},
        {"1,2024-02-29T12:00:00Z", ""},
        {"1,2026-12-16T24:00:00Z",
         "time: '2026-12-16T24:00:00Z' is not a UTC time such as 2026-12-16T14:05:00Z"},
        {"1,2026-12-16T14:05:00+00:00", ""},
        {"1,2026-12-16T14:05:00+01:00",
         "time: '2026-12-16T14:05:00+01:00' is not a UTC time such as 2026-12-16T14:05:00Z"},
    };
    for (const Row& row : rows) {
        const Outcome o = RunCli(
            "batch " + Write("c.csv", std::string("source,delta,time\nmoon,") + row.cells + "\n"));
        const std::vector<std::string> lines = Lines(o.out);
        ASSERT_EQ(lines.size(), 2u) << row.cells << ": status " << o.status << ", " << o.err;
        const std::string error = lines[1].substr(lines[1].rfind(',') + 1);
        if (*row.error) {
            EXPECT_NE(lines[1].find(row.error), std::string::npos) << lines[1];
        } else {
            EXPECT_EQ(error, "") << row.cells;
        }
    }
    // A row after a wrong one is computed as if alone.
    const Outcome mixed = RunCli("batch " + Write("m.csv", "source,delta\nmoon,n/a\nmoon,1\n"));
    const std::vector<std::string> lines = Lines(mixed.out);
    ASSERT_EQ(lines.size(), 3u) << mixed.err;
    EXPECT_EQ(lines[2].substr(lines[2].rfind(',') + 1), "") << lines[2];

    // Each cell named as its column, a hexadecimal number refused, a long cell cut short.
    for (const auto& [cells, says] :
         {std::pair<std::string, std::string>{"latitude,longitude\nmoon,1,95,0",
                                              "latitude: '95' is outside -90 to 90 degrees"},
          {"latitude,longitude\nmoon,1,9,x", "longitude: 'x' is not a number"},
          {"size\nmoon,1,0x10", "--size: '0x10' is not a number"},
          {"delta_readings\nmoon,1,\"1," + std::string(299998, '1') + "\"",
           "delta_readings: '1," + std::string(78, '1') +
               "... (300000 characters)' has a comma"}}) {
        const Outcome o = RunCli("batch " + Write("c.csv", "source,delta," + cells + "\n"));
        EXPECT_NE(o.out.find(says), std::string::npos) << o.out.substr(0, 400);
        EXPECT_LT(o.out.size(), 1000u);
    }

    // A NUL in a cell is shown escaped, with the rest of the value.
    const Outcome nul =
        RunCli("batch " + Write("zero-byte.csv", std::string("source,delta\nmo\0on,1\n", 22)));
    EXPECT_NE(nul.out.find("--source: 'mo\\x00on' is not one of sun, moon, cass-a"),
              std::string::npos)
        << "status " << nul.status << ": " << nul.out << nul.err;

    // Every report name is checked as gt checks it.
    const Outcome evil = RunCli("batch " + Write("r.csv", "source,delta\nmoon,1\n") +
                                " --report \"$(printf 'evil\\r\\nStart of Test x.qrp')\"");
    EXPECT_EQ(evil.status, 2);
    EXPECT_NE(evil.err.find("--report: 'evil\\x0d\\x0aStart of Test x.qrp' contains a line break"),
              std::string::npos)
        << evil.err;
}

TEST_F(Batch, LineEndsAndByteOrderMarks) {
    // A lone CR ends a line, as Python's csv module takes it.
    const Outcome cr = RunCli("batch " + Write("cr.csv", "source,delta,id\rmoon,1,a\rmoon,2,b\r"));
    const std::vector<std::string> lines = Lines(cr.out);
    ASSERT_EQ(lines.size(), 3u) << cr.out << cr.err;
    EXPECT_EQ(lines[2].rfind("2,b,moon,27.5854492", 0), 0u);

    // A byte order mark that a pipe delivers in two pieces.
    const std::string out =
        Bash(dir, "(printf '\\357'; sleep 0.3; printf '\\273\\277source,delta\\n"
                  "moon,1\\n') | $CLI batch; echo \"status $?\"");
    EXPECT_NE(out.find("\n1,,moon,24.0464306"), std::string::npos) << out;
    EXPECT_NE(out.find("status 0"), std::string::npos) << out;
}

TEST_F(BatchPosix, TheCampaignIsNeverWrittenOver) {
    const std::string csv = MoonRows(3, true);
    const std::filesystem::path campaign = dir / "c.csv";
    std::ofstream(campaign, std::ios::binary) << csv;
    std::filesystem::create_symlink(campaign, dir / "link.csv");
    std::filesystem::create_hard_link(campaign, dir / "hard.csv");
    const std::string c = "'" + campaign.string() + "'";
    for (const std::string& args :
         {"batch " + c + " --output " + c,
          "batch " + c + " --output '" + (dir / "link.csv").string() + "'",
          "batch " + c + " --output '" + (dir / "hard.csv").string() + "'",
          "batch " + c + " --report " + c,
          "batch '" + (dir / "link.csv").string() + "' --report " + c, "batch " + c + " >> " + c}) {
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_NE(o.err.find("is the input file"), std::string::npos) << args << o.err;
        EXPECT_EQ(Slurp(campaign), csv) << args;
    }
    // The campaign on standard input, appended to by the output.
    EXPECT_EQ(Bash(dir, "$CLI batch < " + c + " >> " + c + " 2>/dev/null; echo $?"), "2\n");
    EXPECT_EQ(Slurp(campaign), csv);
    // A different file is fine.
    EXPECT_EQ(RunCli("batch " + c + " --output '" + (dir / "out.csv").string() + "'").status, 0);
}

// A disk that fills in the middle of a group: the rows written are the entries that
// stand, each entry with its record, and the run says why it stopped.
TEST_F(BatchPosix, AFullDiskKeepsRowsEntriesAndRecordsInStep) {
    const std::filesystem::path disk = dir / "disk";
    std::filesystem::create_directories(disk);
    if (std::system(
            ("mount -t tmpfs -o size=128k qlr-batch-disk '" + disk.string() + "' 2>/dev/null")
                .c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    }
    const std::string rows = Write("c.csv", MoonRows(300, true)); // about 600 kB to write
    const Outcome o = RunCli("batch " + rows + " --report '" + (disk / "r.qrp").string() + "'");
    const std::string report = Slurp(disk / "r.qrp");
    const std::string records = Slurp(disk / "r.qrp.jsonl");
    [[maybe_unused]] const int ignored = std::system(("umount '" + disk.string() + "'").c_str());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_GT(lines.size(), 1u) << "the header and the rows that stand";
    const std::size_t entries = Count(report, "Start of Test");
    EXPECT_GT(entries, 0u);
    EXPECT_EQ(lines.size() - 1, entries);
    EXPECT_EQ(Count(report, "End of Test"), entries);
    EXPECT_EQ(Count(records, "\n"), entries);
}

TEST_F(BatchPosix, InterruptWhileWaitingForRows) {
    // Ctrl+C while it waits for more rows on standard input: every row written is whole,
    // status 130. The input is a pipe held open; with a report each row is out as soon as
    // its entry is in, and the signal goes once both are.
    Write("some.csv", "source,delta,antenna_id,polarization,transmitter\n"
                      "moon,1,A,rhcp,off\nmoon,2,A,rhcp,off\n");
    const std::string status =
        Bash(dir, "cd '" + dir.string() + "'\n" +
                      "mkfifo in\n$CLI batch --report r.qrp < in > out.csv &\npid=$!\n"
                      "exec 3> in\ncat some.csv >&3\n"
                      "until [ \"$(wc -l < out.csv)\" = 3 ] || ! kill -0 $pid 2>/dev/null; do "
                      "sleep 0.05; done\n"
                      "kill -INT $pid; wait $pid; echo $?; exec 3>&-");
    EXPECT_EQ(status, "130\n");
    EXPECT_EQ(Slurp(dir / "out.csv"),
              "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,published_gt,"
              "published_difference_db,expanded_uncertainty_db,error\n"
              "1,,moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.38,\n"
              "2,,moon,27.5854492,27.5854,70,,,27.5191,-0.07,0.38,\n");
}

TEST_F(BatchPosix, SignalsEndTheRunBetweenRows) {
    // Ctrl+C while the output waits on a full pipe: the rows written are whole, status 130.
    Write("many.csv", MoonRows(40000, false));
    const std::string interrupted =
        Bash(dir, "cd '" + dir.string() +
                      // The signal goes once the program catches SIGINT (its handler is in),
                      // and the output is read only after it: the pipe is full by then.
                      "'\n" + kCaughtSigint +
                      "( until [ -s pid ] && caught $(cat pid); do sleep 0.05; done; "
                      "kill -INT $(cat pid); touch sent ) &\n"
                      "{ $CLI batch many.csv & echo $! > pid; wait $!; echo $? > status; } | "
                      "{ until [ -e sent ]; do sleep 0.05; done; cat > out.csv; }\ncat status");
    EXPECT_EQ(interrupted, "130\n");
    const std::string out = Slurp(dir / "out.csv");
    ExpectWholeRows(out);
    EXPECT_LT(Lines(out).size(), 40001u) << "it stopped early";

    // SIGTERM while rows come one by one: whole rows, status 143, and the output has every
    // row the report has.
    Write("few.csv", MoonRows(5, true));
    const std::string terminated =
        Bash(dir, "cd '" + dir.string() +
                      "'\nmkfifo in\n$CLI batch --report r.qrp < in > out2.csv &\npid=$!\n"
                      "exec 3> in\ncat few.csv >&3\n"
                      // Every entry in the report before the signal: it waits for more input.
                      "until [ \"$(grep -c 'End of Test' r.qrp 2>/dev/null)\" = 5 ] || "
                      "! kill -0 $pid 2>/dev/null; do sleep 0.05; done\n"
                      "kill -TERM $pid; wait $pid; echo $?; exec 3>&-");
    EXPECT_EQ(terminated, "143\n");
    const std::string rows = Slurp(dir / "out2.csv");
    ExpectWholeRows(rows);
    const std::string report = Slurp(dir / "r.qrp");
    std::size_t entries = 0;
    for (auto at = report.find("Start of Test"); at != std::string::npos;
         at = report.find("Start of Test", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 5u);
    EXPECT_EQ(Lines(rows).size(), entries + 1);
}

// A row past the field bound holding an empty quoted field then text (""x) and later a
// quote that opens nothing ("en): its error, and the rows after it computed, as within the
// bound, where the same bytes are text after a closing quote.
TEST_F(Batch, ARowPastTheBoundsLosesNoRowAfterIt) {
    for (const char* file : {"csv-over-1024-fields-text-after-closing-quote.csv",
                             "csv-in-bound-text-after-closing-quote.csv"}) {
        const Outcome o = RunCli("batch " + std::string(QLR_FIXTURES) + "/faults/" + file);
        EXPECT_EQ(o.status, 2) << file;
        const std::vector<std::string> lines = Lines(o.out);
        ASSERT_EQ(lines.size(), 4u) << file << o.out;
        EXPECT_NE(lines[1].find(",line 2: "), std::string::npos) << lines[1];
        EXPECT_EQ(lines[2].rfind("2,b,moon,2", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind("3,c,moon,2", 0), 0u) << lines[3];
    }
}

TEST_F(Batch, ReportSummaryNamesEntriesWithoutTheirRecord) {
    // A run killed between an entry and its record line: the lines of entries 2 and 4 are
    // gone from the record.
    const std::string report = (dir / "r.qrp").string();
    ASSERT_EQ(RunCli("batch " + Write("five.csv", MoonRows(5, true)) + " --report '" + report + "'")
                  .status,
              0);
    const std::vector<std::string> lines = Lines(Slurp(report + ".jsonl"));
    ASSERT_EQ(lines.size(), 5u);
    std::ofstream(report + ".jsonl", std::ios::binary | std::ios::trunc) << lines[0] << '\n'
                                                                         << lines[2] << '\n'
                                                                         << lines[4] << '\n';
    const auto said = [&] { return RunCli("report-summary '" + report + "' --json"); };
    Outcome summary = said();
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.err.find("2 entries have no matching line in the record: entry 2 (UTC:"),
              std::string::npos)
        << summary.err;
    EXPECT_NE(summary.err.find(": no line in the record), 4 (UTC:"), std::string::npos)
        << summary.err;
    EXPECT_EQ(nlohmann::json::parse(summary.out)["entries"][2]["record"]["entry"], 3);

    // The next writer pairs its own entry: the count stays.
    ASSERT_EQ(RunCli("batch " + Write("one.csv", MoonRows(1, true)) + " --report '" + report + "'")
                  .status,
              0);
    summary = said();
    EXPECT_NE(summary.err.find("2 entries have no matching line"), std::string::npos)
        << summary.err;
    EXPECT_EQ(nlohmann::json::parse(summary.out)["entries"][5]["record"]["entry"], 6);
}

TEST_F(Batch, ReportSummarySaysWhatItCouldNotRead) {
    const std::string report = (dir / "r.qrp").string();
    ASSERT_EQ(
        RunCli("batch " + Write("in.csv", MoonRows(3, true)) + " --report '" + report + "'").status,
        0);
    const std::string crlf = Slurp(report);
    const auto summary = [&](const std::string& text) {
        std::ofstream(dir / "edited.qrp", std::ios::binary) << text;
        return RunCli("report-summary '" + (dir / "edited.qrp").string() + "' --json");
    };
    const auto replaced = [&crlf](const std::string& from, const std::string& to) {
        std::string text = crlf;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string cr = crlf;
    cr.erase(std::remove(cr.begin(), cr.end(), '\n'), cr.end());
    struct Row {
        const char* what;
        std::string text;
        std::size_t entries;
        const char* err;
    };
    const Row rows[] = {
        {"CR line ends", cr, 3, ""},
        {"a start line edited", replaced("Start of Test", "Start of the test"), 2,
         "quillary-cli: 1 entries could not be read and were skipped\n"},
        {"a figure in hex", replaced("=  24.0464 dB/K", "= 0x18 dB/K"), 2,
         "quillary-cli: 1 entries could not be read and were skipped\n"},
        {"a figure with a plus", replaced("=  24.0464 dB/K", "= +24.0464 dB/K"), 2,
         "quillary-cli: 1 entries could not be read and were skipped\n"},
        {"UTF-16", std::string("\xFF\xFE<\0", 4), 0, "has no test entries (it is UTF-16 text"},
        {"no entries", "notes\r\n", 0, "has no test entries\n"},
    };
    for (const Row& row : rows) {
        const Outcome o = summary(row.text);
        EXPECT_EQ(o.status, 0) << row.what;
        EXPECT_EQ(nlohmann::json::parse(o.out)["entries"].size(), row.entries) << row.what;
        if (*row.err) {
            EXPECT_NE(o.err.find(row.err), std::string::npos) << row.what << ": " << o.err;
        } else {
            EXPECT_EQ(o.err, "") << row.what;
        }
    }
}

} // namespace
} // namespace qlr::test_support
