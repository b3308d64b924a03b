// quillary-cli batch, run as a process on small campaign files.

#include "gt/c_format.h"
#include "gt/g_over_t.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"
#include "support/cli_runner.h"
#include "support/fixed_clock.h"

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
    EXPECT_EQ(lines[1], "1,S-2250-R,sun,22.2246094,22.2246,70,1,,,,0.83,");
    // The Moon's flux model is 4.34 % uncertain: 2 x 0.185 dB.
    EXPECT_EQ(lines[4], "4,M-2250-R,moon,24.001173,24.0012,70,,,24.0218,0.02,0.37,");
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
    EXPECT_EQ(lines[2], "2,S-2250-L,sun,22.1840973,22.1841,70,1,,,,0.83,");

    // Several readings: their mean, and the type A term in the JSON Lines form.
    const Outcome jsonl = RunCli("batch " + Example() + " --year 2026 --format jsonl");
    const std::vector<std::string> rows = Lines(jsonl.out);
    ASSERT_EQ(rows.size(), 9u);
    const nlohmann::json moon = nlohmann::json::parse(rows[4]);
    EXPECT_EQ(moon["id"], "M-8400-R");
    EXPECT_EQ(moon["gt"].dump(), "36.5528526");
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
    EXPECT_EQ(o.err, "not added to the report: row 5 (several readings)\n");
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
    EXPECT_EQ(entries, 7u) << "8 computed rows, one with several readings left out";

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
              "1,\"first, with a comma\",moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.37,");
    EXPECT_EQ(lines[2], "2,\"two");
    EXPECT_EQ(lines[3], "lines\",moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.37,");
    EXPECT_EQ(lines[4], "3,x,moon,,,,,,,,,line 5: 4 cells where the header has 3");
    EXPECT_EQ(lines[5], "4,,moon,,,,,,,,,line 6: 2 cells where the header has 3");
    EXPECT_EQ(lines[6], "5,closed,moon,,,,,,,,,line 7: text after a closing quote");
    EXPECT_EQ(lines[7], "6,last,moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.37,");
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

TEST_F(Batch, StandardInputProgressAndInterrupt) {
    // A progress line only when asked for (or on a terminal), cleared at the end.
    const Outcome progress =
        RunCli("batch --progress always " + Write("in.csv", "source,delta\nmoon,1\n"));
    EXPECT_EQ(progress.status, 0);
    EXPECT_NE(progress.err.find("1 rows, "), std::string::npos) << progress.err;
    EXPECT_EQ(progress.err.substr(progress.err.size() - 4), "\r\x1b[K");

    // Ctrl+C while it waits for more rows on standard input: every row written is whole,
    // status 130.
    const std::string script = "(cat " + Write("some.csv", "source,delta\nmoon,1\nmoon,2\n") +
                               "; sleep 2) | " + CliCommand() + " batch > '" +
                               (dir / "out.csv").string() +
                               "' & sleep 0.5; kill -INT $!; wait $!; echo $?";
    std::ofstream(dir / "run.sh") << script << '\n';
    FILE* pipe = ::popen(("bash '" + (dir / "run.sh").string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    EXPECT_EQ(std::string(buffer, got), "130\n");
    EXPECT_EQ(Slurp(dir / "out.csv"),
              "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,published_gt,"
              "published_difference_db,expanded_uncertainty_db,error\n"
              "1,,moon,24.0464306,24.0464,70,,,23.9801,-0.07,0.37,\n"
              "2,,moon,27.5854492,27.5854,70,,,27.5191,-0.07,0.37,\n");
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
    ASSERT_EQ(lines.size(), 6u) << summary.out;
    EXPECT_EQ(lines[0], "UTC:Wed Dec 16 09:12:00 2026\tGS-13M\tSUN\t2250\tRHCP\t22.2246");
    EXPECT_EQ(lines[5], "UTC:Thu Dec 17 08:02:00 2026\tGS-7M\tSUN\t7300\tRHCP\t23.0726");
    EXPECT_EQ(summary.err, "quillary-cli: 1 entries could not be read and were skipped\n");

    const nlohmann::json json =
        nlohmann::json::parse(RunCli("report-summary '" + report + "' --json").out);
    EXPECT_EQ(json["skipped"], 1);
    ASSERT_EQ(json["entries"].size(), 6u);
    EXPECT_EQ(json["entries"][3]["source"], "cass-a");
    EXPECT_EQ(json["entries"][3]["polarization"], "rhcp");
    EXPECT_EQ(json["entries"][3]["frequency_mhz"], 2250);
    EXPECT_EQ(json["entries"][3]["gt"], 23.7778);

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
    for (const double v : values) {
        for (const int precision : {6, 9}) {
            std::string fast;
            AppendGeneral(fast, v, precision);
            const std::string slow = precision == 6 ? FormatC("%.6g", v) : FormatC("%.9g", v);
            ASSERT_EQ(fast, slow) << precision << " " << slow;
        }
    }
}

} // namespace
} // namespace qlr::test_support
