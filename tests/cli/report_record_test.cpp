// The record beside a report: one JSON line per test with its whole evaluation, a closing
// line, and report-summary finding each entry's record, on the real program.

#include "gt/civil_time.h"
#include "support/cli_runner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qlr::test_support;

// Parses each line as a JSON document of its own. A line that is blank or cut short makes parse
// throw, which fails the running test instead of being passed over. A file that cannot be opened
// gives an empty vector, so the callers assert the count before they index.
std::vector<nlohmann::json> RecordLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// Gives each test an empty folder with one report path in it. The tests read the record at that
// same path with .jsonl added, so removing or rewriting the report alone leaves the record as it
// was.
class ReportRecord : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's folder. Tests
    // within one process share the name and rely on SetUp and TearDown to empty it. The report
    // path is built from dir, so dir must stay declared first.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qlr_record_" + std::to_string(::getpid()));
    std::filesystem::path report = dir / "GT2026_16_141210.qrp";
    void SetUp() override {
        // A run that died before TearDown may have left a folder under the same process id, and
        // its old record would upset the line counts below. Removing a folder that is not there is
        // no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Appends one entry by running gt with the options the report needs. The path is quoted, args
    // is not: a value with a blank needs its own quotes, as in 'GS Perth'. ASSERT_EQ leaves only
    // this helper, so the calling test goes on after a failed run.
    void Add(const std::string& args) {
        const Outcome o = RunCli("gt " + args + " --report '" + report.string() +
                                 "' --antenna-id GS-13M --polarization rhcp --transmitter on");
        ASSERT_EQ(o.status, 0) << args << "\n" << o.err;
    }
};

TEST_F(ReportRecord, EveryTestIsRecordedWholeBesideItsEntry) {
    Add("--source moon --delta 1.02 --moon-fraction 0.3 --frequency 8400");
    Add("--source sun --delta 10 --flux-file " + Fixture("7day_rad-2026-12-16.txt") +
        " --station nearest --time 2026-12-14T13:00:00Z");
    Add("--source cass-a --delta 0.44 --year 2026");
    // Taken before the close-out, so the text written back further down holds the three entries
    // without what the close-out adds, while the record file keeps all its lines.
    const std::string before = Slurp(report);
    ASSERT_EQ(RunCli("close-out '" + report.string() + "'").status, 0);

    const std::vector<nlohmann::json> records = RecordLines(report.string() + ".jsonl");
    // Three tests and the line the close-out adds. This must be an ASSERT, as records[0] to
    // records[3] are read next.
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]["kind"], "test");
        // Entries count from 1, the vector from 0: records[0] belongs to entry 1.
        EXPECT_EQ(records[i]["entry"], i + 1);
        EXPECT_EQ(records[i]["inputs"]["antenna_id"], "GS-13M");
        EXPECT_FALSE(records[i]["version"].get<std::string>().empty());
        // The G/T as the entry writes it, and the entry's UTC line.
        EXPECT_NE(before.find("G/T Calculation =  " +
                              records[i]["gt_as_written"].get<std::string>() + " dB/K"),
                  std::string::npos);
        // The search covers the whole report, so it shows that the record's text stands in the
        // report, not in which entry.
        EXPECT_NE(before.find(records[i]["utc"].get<std::string>()), std::string::npos);
        EXPECT_TRUE(records[i]["uncertainty"].contains("expanded_db"));
        EXPECT_EQ(records[i]["uncertainty"]["k"], 2);
    }
    const nlohmann::json moon = records[0];
    EXPECT_EQ(moon["inputs"]["source"], "moon");
    // Held as a float, 0.3 is about 0.300000012, some 1.2e-8 off; the tolerance accepts that and
    // still catches a wrong seventh digit.
    EXPECT_NEAR(moon["inputs"]["moon_fraction"].get<double>(), 0.3, 1e-7);
    EXPECT_EQ(moon["published"]["model"].is_string(), true);
    EXPECT_FALSE(moon["warnings"].empty()) << "the 8400 MHz aperture correction";
    const nlohmann::json sun = records[1];
    // The day follows --time, the 14th, although the name of the flux file carries the 16th.
    EXPECT_EQ(sun["flux_source"]["day"], "2026-12-14");
    EXPECT_EQ(sun["flux_source"]["provided_by"], "NOAA");
    EXPECT_EQ(sun["inputs"]["flux_sfu"][0], 79);
    EXPECT_EQ(records[3]["kind"], "close-out");

    // report-summary finds each entry's record, also past an entry a user's edit spoiled.
    std::string edited = before;
    const std::size_t second = edited.find("Measurement source = SUN");
    ASSERT_NE(second, std::string::npos);
    // Both texts are 24 characters long, so only the source is spoiled and the rest of the report
    // keeps its place.
    edited.replace(second, 24, "Measurement source = ???");
    // The unnamed stream is closed at the end of this statement, so the edited report is on disk
    // before report-summary opens it.
    std::ofstream(report, std::ios::binary) << edited;
    const Outcome summary = RunCli("report-summary --json '" + report.string() + "'");
    ASSERT_EQ(summary.status, 0) << summary.err;
    const nlohmann::json j = nlohmann::json::parse(summary.out);
    // The spoiled Sun entry is skipped, which leaves entries 1 and 3. The second one listed must
    // then carry record 3: pairing by position in the list would give it record 2, the Sun's.
    EXPECT_EQ(j["skipped"], 1);
    ASSERT_EQ(j["entries"].size(), 2u);
    EXPECT_EQ(j["entries"][0]["record"]["entry"], 1);
    EXPECT_EQ(j["entries"][0]["record"]["inputs"]["source"], "moon");
    EXPECT_EQ(j["entries"][1]["record"]["entry"], 3);
    EXPECT_EQ(j["entries"][1]["record"]["inputs"]["source"], "cass-a");

    // Without a site, a time or an instrument: null; written when it was written.
    EXPECT_TRUE(moon["site"].is_null());
    EXPECT_TRUE(moon["instrument"].is_null());
    EXPECT_EQ(sun["test_utc"], "2026-12-14T13:00:00Z");
    // A time such as 2026-12-14T13:00:00Z has 20 characters: ten for the date, the T, eight for
    // the time and the Z.
    EXPECT_EQ(sun["written_utc"].get<std::string>().size(), 20u);
    EXPECT_NE(sun["written_utc"], sun["test_utc"]);

    // Without a record file the summary is as it was.
    std::filesystem::remove(report.string() + ".jsonl");
    const nlohmann::json bare =
        nlohmann::json::parse(RunCli("report-summary --json '" + report.string() + "'").out);
    // The key is left out altogether, not written as null.
    EXPECT_FALSE(bare["entries"][0].contains("record"));
}

// Each test's identity: a UUID version 7 of the moment it was written, never two alike; the
// ground station from --ground-station (gt), a batch column or batch's own option; null
// when unset.
TEST_F(ReportRecord, EachTestHasItsOwnIdAndItsGroundStation) {
    Add("--source cass-a --delta 0.44 --year 2026 --ground-station 'GS Perth'");
    Add("--source cass-a --delta 0.45 --year 2026");
    const std::string csv = (dir / "rows.csv").string();
    // The first row fills its ground_station cell and the second leaves it empty, so one batch run
    // shows both the column and the option it falls back to.
    std::ofstream(csv, std::ios::binary)
        << "source,delta,year,antenna_id,polarization,transmitter,ground_station\n"
           "cass-a,0.44,2026,A,rhcp,off,GS North\n"
           "cass-a,0.46,2026,A,rhcp,off,\n";
    // Batch appends to the report the two gt runs began, which makes two and two records. Its own
    // table goes to /dev/null, since only the record is looked at.
    ASSERT_EQ(RunCli("batch '" + csv +
                     "' --output /dev/null --ground-station 'GS South' --report '" +
                     report.string() + "'")
                  .status,
              0);
    const std::vector<nlohmann::json> records = RecordLines(report.string() + ".jsonl");
    ASSERT_EQ(records.size(), 4u);
    // The 7 that opens the third group is the version. The fourth group opens with 8, 9, a or b
    // because the variant fixes its top two bits to 10. Upper-case digits do not match.
    const std::regex uuid7("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> ids;
    for (const nlohmann::json& r : records) {
        const std::string id = r["test_id"].get<std::string>();
        EXPECT_TRUE(std::regex_match(id, uuid7)) << id;
        ids.insert(id);
        // Its first 48 bits: the milliseconds of the written time.
        const std::int64_t ms = std::stoll(id.substr(0, 8) + id.substr(9, 4), nullptr, 16);
        EXPECT_EQ(qlr::UtcSecondText(ms / 1000), r["written_utc"]);
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(records[0]["ground_station"], "GS Perth");
    // The second run named no station, and the one from the entry before it in the same report is
    // not carried over.
    EXPECT_TRUE(records[1]["ground_station"].is_null());
    EXPECT_EQ(records[2]["ground_station"], "GS North");
    EXPECT_EQ(records[3]["ground_station"], "GS South") << "an empty cell: the option's";
    // The shell's printf turns the two characters \n into a real line break inside the option's
    // value. The message must show it as \x0a, so that the error itself is not broken in two.
    const Outcome twoLines =
        RunCli("gt --source cass-a --delta 1 --ground-station \"$(printf 'a\\nb')\"");
    EXPECT_EQ(twoLines.status, 2) << twoLines.err;
    EXPECT_NE(twoLines.err.find("--ground-station: 'a\\x0ab' contains a line break"),
              std::string::npos)
        << twoLines.err;
}

// A test of 3 December written on another day: the entry, the record and everything read
// from them carry the test's time; the pair an observation gave is named.
TEST_F(ReportRecord, AnEntryIsDatedAtItsTestAndNamesItsPairAndSite) {
    // 3000 MHz lies between 2695 and 4995 MHz, the pair that the entry and the record must both
    // name.
    Add("--source sun --delta 10 --flux-file " + Fixture("7day_rad-published-layout.txt") +
        " --station nearest --time 2026-12-16T14:00:00Z --frequency 3000");
    // A build without the sky (Windows) takes the Moon's place as typed.
    const bool sky = RunCli("sky --site 0,0").status == 0;
    Add("--source moon --delta 1 --time 2026-12-16T14:05:00Z" +
        std::string(sky ? " --site 48.1,11.6,500" : ""));
    const std::string entries = Slurp(report);
    // The carriage return is part of the match, so the report's line ends are checked along with
    // the date.
    EXPECT_NE(entries.find("UTC:Wed Dec 16 14:00:00 2026\r\n"), std::string::npos) << entries;
    EXPECT_NE(entries.find("UTC:Wed Dec 16 14:05:00 2026\r\n"), std::string::npos) << entries;
    EXPECT_NE(entries.find("Flux used for calculation @2695 =  156\r\n"
                           "Flux used for calculation @4995 =  150\r\n"),
              std::string::npos)
        << entries;

    const std::vector<nlohmann::json> records = RecordLines(report.string() + ".jsonl");
    ASSERT_EQ(records.size(), 2u);
    // The record holds the entry's UTC line word for word, without its line end, and the same
    // moment again in ISO form as test_utc.
    EXPECT_EQ(records[0]["utc"], "UTC:Wed Dec 16 14:00:00 2026");
    EXPECT_EQ(records[0]["test_utc"], "2026-12-16T14:00:00Z");
    EXPECT_EQ(records[0]["flux_source"]["pair_mhz"], nlohmann::json::array({2695, 4995}));
    // The option said nearest; the record names the station that was chosen.
    EXPECT_EQ(records[0]["flux_source"]["station"], "san-vito");
    EXPECT_EQ(records[1]["test_utc"], "2026-12-16T14:05:00Z");
    const nlohmann::json summary =
        nlohmann::json::parse(RunCli("report-summary --json '" + report.string() + "'").out);
    EXPECT_EQ(summary["entries"][0]["utc"], "UTC:Wed Dec 16 14:00:00 2026");
    // A plain return and not a skip: the checks above hold with or without the sky, and only the
    // site depends on it.
    if (!sky) {
        return;
    }
    EXPECT_EQ(records[1]["site"], nlohmann::json::parse(R"({"name": null, "latitude_deg": 48.1,
                                                           "longitude_deg": 11.6,
                                                           "height_m": 500})"));
}

// One setup, one object: gt --json, batch's JSON Lines and the record carry the same
// judgement, sky, air and flux source (numbers compared as numbers: each output keeps its
// own way of writing them).
TEST_F(ReportRecord, GtBatchAndTheRecordWriteTheSameShapes) {
    const bool sky = RunCli("sky --site 0,0").status == 0;
    // gt and the columns with their values must describe the same setup, or the comparison means
    // nothing. What batch takes as an option and not as a column goes into batch.
    struct Case {
        std::string gt;      // gt's options
        std::string columns; // the same as a batch row
        std::string values;
        std::string batch; // batch's own options
    };
    const std::string flux = Fixture("7day_rad-2026-12-16.txt");
    // Readings are parted by commas for gt but by semicolons in the row, where a comma would end
    // the cell: 1.1,1.3,1.2 becomes 1.1;1.3;1.2. The Moon's setup brings in air, conformity and
    // readings, the Sun's the flux source.
    const std::vector<Case> cases = {
        {"--source moon --delta 1.2 --delta-readings 1.1,1.3,1.2 --elevation 40 --frequency "
         "12000 --required-gt 20 --pressure-hpa 950 --temperature-c 5 --time "
         "2026-12-16T20:00:00Z" +
             std::string(sky ? " --site 48.1,11.6" : ""),
         "source,delta,delta_readings,elevation,frequency,required_gt,pressure_hpa,"
         "temperature_c,time" +
             std::string(sky ? ",latitude,longitude" : ""),
         "moon,1.2,1.1;1.3;1.2,40,12000,20,950,5,2026-12-16T20:00:00Z" +
             std::string(sky ? ",48.1,11.6" : ""),
         ""},
        {"--source sun --delta 10 --flux-file " + flux +
             " --station nearest --time 2026-12-14T13:00:00Z",
         "source,delta,time", "sun,10,2026-12-14T13:00:00Z",
         "--flux-file " + flux + " --station nearest"},
    };
    const std::filesystem::path csv = dir / "row.csv";
    for (const Case& c : cases) {
        // Without this the second setup would find two records, and records[0] would still be the
        // Moon's.
        std::filesystem::remove(report);
        std::filesystem::remove(report.string() + ".jsonl");
        const Outcome gt = RunCli("gt --json " + c.gt + " --report '" + report.string() +
                                  "' --antenna-id GS-13M --polarization rhcp --transmitter on");
        ASSERT_EQ(gt.status, 0) << c.gt << "\n" << gt.err;
        std::ofstream(csv) << c.columns << "\n" << c.values << "\n";
        const Outcome batch = RunCli("batch --format jsonl '" + csv.string() + "' " + c.batch);
        ASSERT_EQ(batch.status, 0) << batch.err;
        const nlohmann::json fromGt = nlohmann::json::parse(gt.out);
        // One row gives one line, so the whole output parses as a single document.
        const nlohmann::json fromBatch = nlohmann::json::parse(batch.out);
        const std::vector<nlohmann::json> records = RecordLines(report.string() + ".jsonl");
        ASSERT_EQ(records.size(), 1u);
        const nlohmann::json& record = records[0];
        for (const char* key : {"warnings", "published", "uncertainty", "atmosphere", "conformity",
                                "sky", "flux_source"}) {
            // value() yields null for an absent key, so an output that leaves a part out agrees
            // with a record that writes null. The record itself is read with operator[] on a const
            // reference and has to hold each of these keys.
            const nlohmann::json expected = fromGt.value(key, nlohmann::json());
            EXPECT_EQ(record[key], expected) << key << " of " << c.gt;
            EXPECT_EQ(fromBatch.value(key, nlohmann::json()), expected) << key << " of " << c.gt;
        }
        // Compared without a tolerance: each output must write enough digits to parse back to the
        // same number.
        EXPECT_EQ(record["gt"], fromGt["gt"]);
        EXPECT_EQ(fromBatch["gt"], fromGt["gt"]);
        // What each setup is there for: present, not two nulls agreeing.
        EXPECT_EQ(fromGt["uncertainty"]["confidence"], "about 95 %");
        if (c.gt.find("moon") != std::string::npos) {
            EXPECT_EQ(fromGt["conformity"]["decision"].is_string(), true);
            EXPECT_EQ(fromGt["atmosphere"]["pressure_hpa"], 950);
            EXPECT_EQ(fromGt["uncertainty"]["readings"].size(), 3u);
            EXPECT_TRUE(fromGt["published"].is_object());
            EXPECT_EQ(fromGt["sky"].is_object(), sky);
        } else {
            EXPECT_EQ(fromGt["flux_source"]["provided_by"], "NOAA");
            EXPECT_EQ(fromGt["flux_source"]["day"], "2026-12-14");
        }
    }
}

} // namespace
