// The flux of a test's day from NOAA's solar radio data, on the real program: the product
// recognised, the day and observatory chosen, and where the flux came from said.

#include "support/cli_runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qlr::test_support;

// Runs the program on two solar radio data fixtures and checks which observation supplies the
// flux, which pair of frequencies is used and what is said about both. Each test builds a command
// line, passes it to RunCli and reads the outcome: Json for runs that must succeed, Lines for text
// and CSV, the error text for refusals. Files a test needs beyond the fixtures come from WriteTemp
// and are removed at its end. Nearly all commands give a time or a day, because without one the
// choice would depend on the clock.
const std::string kSeven = Fixture("7day_rad-2026-12-16.txt");
// NOAA's layout as published: Penticton reports 2800 MHz only, the others all but 2800.
const std::string kPublished = Fixture("7day_rad-published-layout.txt");

// A failed run is reported with its error text but does not stop the caller, so a null value is
// returned instead of parsing output that may not be JSON, on which parse would throw.
nlohmann::json Json(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.status == 0 ? nlohmann::json::parse(outcome.out) : nlohmann::json();
}

// Splits at newlines and drops them. A newline at the very end adds no empty last line, so the
// line counts checked below are counts of printed lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The process id in the name keeps test processes running at the same time from overwriting each
// other's files. The caller removes the file.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("qlr_fluxday_" + std::to_string(::getpid()) + "_" + name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // program run next sees the whole text. Binary mode keeps the newlines as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Once misread through the current-indices windows (9 and 12 sfu for 93 and 123, a G/T
// 10 dB too high): now the day's values, the same figure as typing them.
TEST(CliFluxDay, TheSevenDayTableGivesTheFigureOfTypedValues) {
    const nlohmann::json fromFile =
        Json(RunCli("gt --source sun --delta 10 --flux-file " + kSeven +
                    " --station san-vito --time 2026-12-14T13:00:00Z --json"));
    // The third value is left empty because San Vito reports nothing at 2800 MHz; the six places
    // stand for 1415, 2695, 2800, 4995, 8800 and 15400 MHz.
    const nlohmann::json typed =
        Json(RunCli("gt --source sun --delta 10 --flux 79,97,,154,245,583 --json"));
    // Compared exactly, without a tolerance: both ways of giving the flux must lead to the same
    // calculation.
    EXPECT_EQ(fromFile["gt"], typed["gt"]);
    EXPECT_EQ(fromFile["flux_sfu"], typed["flux_sfu"]);
    const nlohmann::json source = fromFile["flux_source"];
    EXPECT_EQ(source["product"], "solar-radio-data");
    EXPECT_EQ(source["issued"], "0245 UTC 16 Dec 2026");
    EXPECT_EQ(source["day"], "2026-12-14");
    EXPECT_EQ(source["station"], "san-vito");
    EXPECT_EQ(source["observed_utc"], "2026-12-14T12:00Z");
    // The test at 13:00 less the observation at 12:00.
    EXPECT_DOUBLE_EQ(source["age_h"].get<double>(), 1.0);

    // Without a time the day is today's, which this issue does not hold yet.
    const Outcome today =
        RunCli("gt --source sun --delta 10 --flux-file " + kSeven + " --station san-vito");
    EXPECT_EQ(today.status, 2);
    EXPECT_NE(today.err.find("in the file (it holds 2026-12-09 to 2026-12-15): choose a day "
                             "with --flux-day"),
              std::string::npos)
        << today.err;
}

// Checks three things in turn: the observation chosen for a station, day and time; the pair of
// frequencies by the table and by the bracketing rule; and the warnings about old or disagreeing
// observations.
TEST(CliFluxDay, DayAndObservatoryChoices) {
    const struct {
        std::string args;
        const char* station;
        const char* day;
        // Test time less observation time, so it is negative when the observation came after the
        // test: 22:10 against Palehua's 23:00 is -50 minutes, or -0.8333 hours.
        double ageHours;
        // The pair expected from the values the observation has. With 2800 MHz absent, 3000 MHz
        // falls between 2695 and 4995; the Sag Hill row steps over 2695 as well and gets 1415 and
        // 4995.
        std::array<int, 2> pair;
    } rows[] = {
        {"--station nearest --time 2026-12-16T22:10:00Z",
         "palehua",
         "2026-12-16",
         -0.8333333333,
         {1415, 2695}},
        {"--station nearest --time 2026-12-16T06:00:00Z",
         "learmonth",
         "2026-12-16",
         1.0,
         {1415, 2695}},
        // Across midnight: the evening before is nearer than the day's first observation.
        {"--station nearest --time 2026-12-16T01:00:00Z --frequency 3000",
         "palehua",
         "2026-12-15",
         2.0,
         {2695, 4995}},
        {"--station nearest --flux-day 2026-12-16 --time 2026-12-16T01:00:00Z --frequency 3000",
         "learmonth",
         "2026-12-16",
         -4.0,
         {2695, 4995}},
        {"--station san-vito --time 2026-12-16T14:00:00Z --frequency 6000",
         "san-vito",
         "2026-12-16",
         2.0,
         {4995, 8800}},
        {"--station sag-hill --flux-day 2026-12-11 --time 2026-12-14T17:00:00Z",
         "sag-hill",
         "2026-12-11",
         72.0,
         {1415, 4995}},
    };
    // At 01:00 on the 16th Palehua's 23:00 observation is 2 hours back and Learmonth's 05:00 is 4
    // hours ahead, so nearest takes Palehua. Adding --flux-day 2026-12-16 rules out the evening
    // before, and the same time gives Learmonth at -4 hours.
    for (const auto& row : rows) {
        const nlohmann::json j = Json(RunCli("gt --source sun --delta 10 --flux-file " +
                                             kPublished + " " + row.args + " --json"));
        EXPECT_EQ(j["flux_source"]["station"], row.station) << row.args;
        // The station is given twice in the JSON, at the top level and within flux_source, and the
        // two must agree.
        EXPECT_EQ(j["station"], row.station) << row.args;
        EXPECT_EQ(j["flux_source"]["day"], row.day) << row.args;
        EXPECT_NEAR(j["flux_source"]["age_h"].get<double>(), row.ageHours, 1e-6) << row.args;
        EXPECT_EQ(j["flux_source"]["pair_mhz"], nlohmann::json(row.pair)) << row.args;
        EXPECT_EQ(j["flux_sfu"]["low_mhz"], row.pair[0]) << row.args;
        EXPECT_EQ(j["flux_sfu"]["high_mhz"], row.pair[1]) << row.args;
    }
    // The pair named in the text too.
    const Outcome text = RunCli("gt --source sun --delta 10 --flux-file " + kPublished +
                                " --station nearest --time 2026-12-16T14:00:00Z --frequency 3000");
    EXPECT_NE(text.out.find("Flux pair = 2695 and 4995 MHz (the observation has no value at 2800 "
                            "MHz)\n"),
              std::string::npos)
        << text.out;
    // Every NOAA pair, by both rules: the table's interval pair is reported unless
    // bracketing is asked for; beside it, the pair around the frequency when it is another,
    // warned about past 0.2 dB.
    struct PairRow {
        int mhz;
        // The pair the default rule must report. It need not enclose the frequency: 2720 MHz gets
        // 1415 and 2695, and 12000 MHz gets 4995 and 8800.
        std::vector<int> table;
        // The pair that encloses the frequency, expected with --flux-pair bracketing: 2695 and
        // 2800 for 2720 MHz, 8800 and 15400 for 12000 MHz.
        std::vector<int> around;
    };
    for (const PairRow& row :
         {PairRow{2000, {1415, 2695}, {1415, 2695}}, PairRow{2720, {1415, 2695}, {2695, 2800}},
          PairRow{3000, {2695, 2800}, {2800, 4995}}, PairRow{4500, {2800, 4995}, {2800, 4995}},
          PairRow{6000, {2800, 4995}, {4995, 8800}}, PairRow{8000, {4995, 8800}, {4995, 8800}},
          PairRow{12000, {4995, 8800}, {8800, 15400}},
          PairRow{20000, {8800, 15400}, {8800, 15400}}}) {
        // All six values are typed in, so the pair depends on the rule alone and never on a
        // missing value.
        const std::string args = "gt --source sun --delta 10 --flux 100,120,125,150,250,550 "
                                 "--frequency " +
                                 std::to_string(row.mhz) + " --json";
        const nlohmann::json table = nlohmann::json::parse(RunCli(args).out);
        const nlohmann::json around =
            nlohmann::json::parse(RunCli(args + " --flux-pair bracketing").out);
        EXPECT_EQ(table["flux_pair_rule"], "table");
        EXPECT_EQ(around["flux_pair_rule"], "bracketing");
        EXPECT_EQ(table["flux_sfu"]["low_mhz"], row.table[0]) << row.mhz;
        EXPECT_EQ(around["flux_sfu"]["low_mhz"], row.around[0]) << row.mhz;
        EXPECT_EQ(around["flux_sfu"]["high_mhz"], row.around[1]) << row.mhz;
        // Under the bracketing rule the pair around the frequency is already the one in use, so
        // there is no second figure to set beside it.
        EXPECT_TRUE(around["flux_bracketing"].is_null());
        // Where both rules pick the same pair, as at 2000 MHz, no comparison is reported and the
        // two figures must be identical. The checks below are for rows where the pairs differ.
        if (row.table == row.around) {
            EXPECT_TRUE(table["flux_bracketing"].is_null()) << row.mhz;
            EXPECT_EQ(table["gt"], around["gt"]) << row.mhz;
            continue;
        }
        // The comparison must be an object before its members are read; the assertion ends the
        // whole test otherwise, not just this row.
        const nlohmann::json& b = table["flux_bracketing"];
        ASSERT_TRUE(b.is_object()) << row.mhz;
        EXPECT_EQ(b["pair_mhz"], nlohmann::json(row.around)) << row.mhz;
        EXPECT_EQ(b["gt"], around["gt"]) << "the same figure by the other rule, " << row.mhz;
        // The sign matters: the difference is the bracketing figure less the table figure, so a
        // positive value means that bracketing gives the higher G/T.
        EXPECT_NEAR(b["difference_db"].get<double>(),
                    around["gt"].get<double>() - table["gt"].get<double>(), 1e-6);
        // Searches the warnings as one text, so their order does not matter. The check works both
        // ways: the warning must appear above 0.2 dB in either direction and must be absent at or
        // below it.
        const bool warned =
            table["warnings"].dump().find("The flux pair around") != std::string::npos;
        EXPECT_EQ(warned, std::fabs(b["difference_db"].get<double>()) > 0.2) << row.mhz;
    }
    const Outcome ku = RunCli("gt --source sun --delta 10 --flux 100,120,125,150,250,550 "
                              "--frequency 12000");
    EXPECT_NE(ku.out.find("G/T with the flux pair around f (8800 and 15400 MHz) = "),
              std::string::npos)
        << ku.out;
    // The word nearest is a choice of station, not a pair rule, and is refused as a bad argument.
    EXPECT_EQ(RunCli("gt --source sun --delta 10 --flux-pair nearest").status, 2);

    // The interval's line names the pair used, never the one the observation lacks.
    EXPECT_NE(text.out.find("Flux interval = 2 (2695 and 4995 MHz)\n"), std::string::npos)
        << text.out;
    // Four days old: said as a warning, from the observation's time.
    const nlohmann::json old = Json(
        RunCli("gt --source sun --delta 10 --flux-file " + kSeven +
               " --station sag-hill --flux-day 2026-12-10 --time 2026-12-14T17:00:00Z --json"));
    // From 17:00 on the 10th to 17:00 on the 14th is four days, 96 hours. The old observation is
    // still used; only a warning is added, and it must come first.
    EXPECT_EQ(old["warnings"][0],
              "The solar flux was observed 96.0 hours before the test (more than 24 hours).");
    // On the 13th Sag Hill reads a quarter higher than the others.
    const nlohmann::json apart =
        Json(RunCli("gt --source sun --delta 10 --flux-file " + kSeven +
                    " --station san-vito --time 2026-12-13T12:00:00Z --json"));
    // San Vito observes at 12:00, the time of the test, so no warning about age joins this one.
    // The size is asserted before the first entry is read.
    ASSERT_EQ(apart["warnings"].size(), 1u) << apart["warnings"];
    EXPECT_NE(apart["warnings"][0].get<std::string>().find("The observatories disagree"),
              std::string::npos);
}

// A file that is not a known product gives status 1; an argument that the file or the command
// cannot satisfy gives status 2. Either way the error text must be a single line.
TEST(CliFluxDay, WhatCannotBeChosenIsRefusedInOneLine) {
    const std::string other = WriteTemp("outlook.txt", ":Product: 27-day Outlook 27DO.txt\n");
    const std::string current = Fixture("curind-2025-12-19.txt");
    // Two rows deserve care. The batch row passes a current-indices file as its campaign, yet the
    // message must be about the flux file. The Penticton row has a value at 2800 MHz alone, and
    // one value cannot make a pair around 3000 MHz.
    const struct {
        std::string args;
        int status;
        std::string says;
    } rows[] = {
        {"flux " + other, 1, "not a NOAA current-indices or solar radio data file"},
        {"gt --source sun --delta 10 --flux-file " + other, 1, "not a NOAA current-indices"},
        {"batch " + current + " --flux-file " + other, 1, "not a NOAA current-indices"},
        {"gt --source sun --delta 10 --flux-file " + current + " --flux-day 2026-12-14", 2,
         "--flux-day: " + current + " is a current-indices file"},
        {"gt --source sun --delta 10 --flux-file " + current + " --station nearest", 2,
         "nearest needs a solar radio data file"},
        {"gt --source sun --delta 10 --flux 1,2,3,4,5,6 --station nearest", 2,
         "--station nearest needs a flux file"},
        {"gt --source sun --delta 10 --flux-file " + kSeven + " --flux-day 2026-12-32", 2,
         "--flux-day: '2026-12-32' is not a day such as 2026-12-16"},
        {"gt --source sun --delta 10 --flux-file " + kSeven + " --time yesterday", 2,
         "--time: 'yesterday' is not a UTC time"},
        {"gt --source sun --delta 10 --flux-file " + kSeven +
             " --station nearest --flux-day 2026-12-11",
         2, "no observation gives a pair of values around 2250 MHz on 2026-12-11"},
        {"gt --source sun --delta 10 --flux-file " + kPublished +
             " --station penticton --time 2026-12-16T19:00:00Z --frequency 3000",
         2,
         "--flux-file: " + kPublished +
             ": Penticton's observation at 2026-12-16T20:00Z reported 2800 MHz: no pair around "
             "3000 MHz"},
        {"flux " + kSeven + " --day 2026-12-20", 2,
         "--day: " + kSeven + ": no flux for 2026-12-20"},
    };
    for (const auto& row : rows) {
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, row.status) << row.args << "\n" << o.err;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << row.args << "\n" << o.err;
        // Exactly one newline: neither a usage text nor a second message may follow the refusal.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    std::filesystem::remove(other);
}

TEST(CliFluxDay, FluxListsEveryDayOrShowsOne) {
    const nlohmann::json all = Json(RunCli("flux " + kSeven + " --json"));
    EXPECT_EQ(all["product"], "solar-radio-data");
    // Issued early on the 16th, the file holds the seven days from the 9th to the 15th. The size
    // is asserted before days are read by index.
    ASSERT_EQ(all["days"].size(), 7u);
    EXPECT_EQ(all["days"][0]["day"], "2026-12-09");
    ASSERT_EQ(all["days"][0]["stations"].size(), 7u); // every observation
    // The list is one entry per observation, in order of time, so Penticton's 20:00 entry comes
    // before Palehua's at 23:00.
    EXPECT_EQ(all["days"][0]["stations"][4]["station"], "penticton");
    EXPECT_EQ(all["days"][0]["stations"][4]["observed_utc"], "2026-12-09T20:00Z");
    const nlohmann::json palehua = all["days"][0]["stations"][6];
    EXPECT_EQ(palehua["station"], "palehua");
    EXPECT_EQ(palehua["observed_utc"], "2026-12-09T23:00Z");
    EXPECT_EQ(palehua["values"][0]["value"], 78);

    const nlohmann::json one =
        Json(RunCli("flux " + kSeven + " --day 2026-12-14 --station penticton --json"));
    EXPECT_EQ(one["time_stamp"], "0245 UTC 16 Dec 2026");
    EXPECT_EQ(one["day"], "2026-12-14");
    EXPECT_EQ(one["observed_utc"], "2026-12-14T20:00Z"); // Penticton's local noon
    // The value's text is checked beside its found flag; index 2 is the 2800 MHz place, which is
    // empty for San Vito.
    EXPECT_EQ(one["values"][2]["text"], "128");          // 2800 MHz: Penticton's own row
    EXPECT_EQ(one["values"][2]["found"], true);

    // Text: a table of the named observatory's days.
    const Outcome text = RunCli("flux " + kSeven + " --station san-vito");
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    // Two lines stand above the table's seven days, so the first day is at index 2.
    ASSERT_EQ(lines.size(), 9u) << text.out;
    // The missing 2800 MHz value is printed as "no data" in its own column, so the later values
    // keep their places.
    EXPECT_EQ(lines[2], "2026-12-09  San Vito   12:00        76       93  no data      148      "
                        "236      561");
}

TEST(CliFluxDay, BatchTakesEachRowsDayAndSaysWhereTheFluxCameFrom) {
    // Each row tests one choice: a is an hour after San Vito's 12:00, b an hour after Learmonth's
    // 05:00, c lies days past the end of the file, and d is a Moon test that needs no flux.
    const std::string campaign = WriteTemp("campaign.csv", "id,source,delta,time\n"
                                                           "a,sun,10,2026-12-14T13:00:00Z\n"
                                                           "b,sun,10,2026-12-10T06:00:00Z\n"
                                                           "c,sun,10,2026-12-20T06:00:00Z\n"
                                                           "d,moon,1,2026-12-14T13:00:00Z\n");
    const Outcome o = RunCli("batch " + campaign + " --flux-file " + kSeven + " --station nearest");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    // The header and one line for each of the four rows; row c is kept although its flux is old.
    ASSERT_EQ(lines.size(), 5u) << o.out;
    EXPECT_EQ(lines[0], "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,"
                        "published_gt,published_difference_db,expanded_uncertainty_db,"
                        "flux_day,flux_station,flux_age_h,error");
    EXPECT_NE(lines[1].find(",2026-12-14,san-vito,1.0,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",2026-12-10,learmonth,1.0,"), std::string::npos) << lines[2];
    // Nearest searches the whole file: days after it, its last observation, said to be old.
    EXPECT_NE(lines[3].find("observed 103.0 hours before the test"), std::string::npos) << lines[3];
    // 103 hours before 06:00 on the 20th is 23:00 on the 15th, the last day in the file.
    EXPECT_NE(lines[3].find(",2026-12-15,penticton,103.0,"), std::string::npos) << lines[3];
    // After the uncertainty of 0.38 come four empty fields: flux day, station, age and error. The
    // columns stay in place for a row without flux.
    EXPECT_NE(lines[4].find(",0.38,,,,"), std::string::npos) << lines[4]; // the Moon: none

    const Outcome jsonl = RunCli("batch " + campaign + " --format jsonl --flux-file " + kSeven +
                                 " --station nearest");
    // JSON lines have no header, so the first line is already row a. Unlike the CSV columns, each
    // object can carry the whole flux_source, with the time of observation.
    const nlohmann::json first = nlohmann::json::parse(Lines(jsonl.out).at(0));
    EXPECT_EQ(first["flux_day"], "2026-12-14");
    EXPECT_EQ(first["flux_station"], "san-vito");
    EXPECT_EQ(first["flux_source"]["observed_utc"], "2026-12-14T12:00Z");
    std::filesystem::remove(campaign);
}

} // namespace
