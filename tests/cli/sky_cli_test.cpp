// The sky on the command line: "sky", and gt and batch taking the elevation and the Moon's
// fraction from the station and the time.

#include "support/cli_runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

using namespace qlr::test_support;

// Serves both to recognise a build without the sky and, in the last test, as part of the exact
// message expected from it.
const char kNoSky[] = "sky positions are not available in this build";

// Looks for the message and not just for a failed run. If sky broke for another reason, the tests
// would run and fail instead of being skipped.
bool BuildHasNoSky() {
    return RunCli("sky --site 0,0").err.find(kNoSky) != std::string::npos;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed run gives
// a null json, so its output is never parsed.
nlohmann::json Json(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.status == 0 ? nlohmann::json::parse(outcome.out) : nlohmann::json();
}

// Begins with a blank so that it can be added straight after a command or its last option.
const std::string kMunich = " --site 48.1,11.6,500 --time 2026-12-16T14:05:00Z";

TEST(CliSky, SkyCommandGivesEveryFigure) {
    if (BuildHasNoSky()) {
        GTEST_SKIP() << "no sky in this build";
    }
    const nlohmann::json j = Json(RunCli("sky" + kMunich + " --json"));
    EXPECT_EQ(j["time"], "2026-12-16T14:05:00Z");
    EXPECT_EQ(j["site"]["height_m"], 500.0);
    for (const char* body : {"sun", "moon", "cass_a"}) {
        const nlohmann::json b = j[body];
        for (const char* key : {"azimuth_deg", "elevation_deg", "elevation_refracted_deg",
                                "next_transit_utc", "transit_elevation_deg"}) {
            EXPECT_TRUE(b.contains(key)) << body << " " << key;
        }
        // The range is half open: due north is 0, never 360.
        EXPECT_GE(b["azimuth_deg"].get<double>(), 0.0);
        EXPECT_LT(b["azimuth_deg"].get<double>(), 360.0);
    }
    // Cas A culminates 90 - |48.1 - 58.95| degrees high (its declination of date).
    EXPECT_NEAR(j["cass_a"]["transit_elevation_deg"].get<double>(), 79.15, 0.05);
    // In mid-December the Sun's declination is about -23.35 degrees, which puts it 18.55 degrees
    // high at its transit over latitude 48.1.
    EXPECT_NEAR(j["sun"]["transit_elevation_deg"].get<double>(), 90 - 48.1 - 23.35, 0.05);
    // The Moon never comes nearer than about 356000 km, so the bound holds on any date, while a
    // distance in Earth radii, around 60, would fail.
    EXPECT_GT(j["moon"]["distance_km"].get<double>(), 350000.0);
    EXPECT_TRUE(j["separations_deg"].contains("sun_moon"));

    const Outcome text = RunCli("sky" + kMunich);
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Cas A  azimuth"), std::string::npos) << text.out;

    // The leap second at the end of 2016: held as its day's last second.
    const nlohmann::json leap =
        Json(RunCli("sky --site 48.1,11.6 --time 2016-12-31T23:59:60Z --json"));
    EXPECT_EQ(leap["time"], "2016-12-31T23:59:59Z");
}

TEST(CliSky, GtTakesWhatIsNotGivenFromTheSky) {
    if (BuildHasNoSky()) {
        GTEST_SKIP() << "no sky in this build";
    }
    const nlohmann::json sky = Json(RunCli("sky" + kMunich + " --json"));
    const nlohmann::json moon = Json(RunCli("gt --source moon --delta 1 --json" + kMunich));
    // The comparison is of arrays, so the order of the names counts too.
    EXPECT_EQ(moon["sky"]["computed"], nlohmann::json({"elevation", "moon_fraction"}));
    EXPECT_DOUBLE_EQ(moon["sky"]["elevation_deg"].get<double>(),
                     sky["moon"]["elevation_deg"].get<double>());
    EXPECT_DOUBLE_EQ(moon["sky"]["moon_fraction"].get<double>(),
                     sky["moon"]["illuminated_fraction"].get<double>());
    // The same figure as typing what the sky gave: whole degrees, the fraction as a float.
    char typed[160];
    // The fraction is narrowed to a float first, and nine significant digits are enough to read
    // any float back unchanged. lround returns a long, hence %ld; an elevation of 20.6 would be
    // typed as 21.
    std::snprintf(typed, sizeof typed,
                  "gt --source moon --delta 1 --json --elevation %ld --moon-fraction %.9g",
                  std::lround(sky["moon"]["elevation_deg"].get<double>()),
                  static_cast<double>(sky["moon"]["illuminated_fraction"].get<float>()));
    // Exact equality: a sky value that entered the calculation less rounded than the typed one
    // would show here.
    EXPECT_EQ(Json(RunCli(typed))["gt"], moon["gt"]);
    EXPECT_TRUE(moon.contains("moon_day_diameter"));
    EXPECT_NEAR(moon["moon_day_diameter"]["diameter_deg"].get<double>(),
                sky["moon"]["diameter_deg"].get<double>(), 1e-9);

    // Given values win.
    const nlohmann::json given = Json(
        RunCli("gt --source moon --delta 1 --json --elevation 40 --moon-fraction 0.9" + kMunich));
    // The site and the time are still given, so the sky part is present, but nothing in it had to
    // be computed.
    EXPECT_EQ(given["sky"]["computed"], nlohmann::json::array());
    EXPECT_EQ(given["steps"]["A2"], Json(RunCli("gt --source moon --delta 1 --json --elevation "
                                                "40 --moon-fraction 0.9"))["steps"]["A2"]);

    // The Sun at 8 degrees: low, warned about on the way.
    const Outcome low =
        RunCli("gt --source sun --delta 10 --flux 100,120,,150,250,550 --json" + kMunich);
    ASSERT_EQ(low.status, 0) << low.err;
    EXPECT_EQ(nlohmann::json::parse(low.out)["sky"]["computed"], nlohmann::json({"elevation"}));
}

TEST(CliSky, PlacesAndTimesThatCannotBeUsedAreRefused) {
    if (BuildHasNoSky()) {
        GTEST_SKIP() << "no sky in this build";
    }
    // Each row pairs a command with a piece of the message it must give. A decimal comma turns
    // 48.1,11.6 into the four parts 48,1,11,6, which is refused and not guessed at. At latitude
    // -33.9 Cas A, at declination 58.95, gets no higher than 90 - 92.85 = -2.85 degrees, so no
    // choice of time would help.
    const struct {
        std::string args;
        const char* says;
    } rows[] = {
        {"sky --site 91,0", "--site: '91,0' has a latitude outside -90 to 90 degrees"},
        {"sky --site 48.1", "--site: '48.1' is not LAT,LON[,HEIGHT_M]"},
        {"sky --site 48,1,11,6", "is not LAT,LON[,HEIGHT_M]"},
        {"sky --site 48.1,x", "in degrees and metres"},
        {"gt --source sun --delta 10 --flux 1,2,3,4,5,6 --site 48.1,11.6 --time "
         "2026-12-16T22:05:00Z",
         "--site: The source stands at -62.14 degrees at the test's time, below 1 degree"},
        // Cas A never rises at Sydney's latitude; an elevation given does not change that.
        {"gt --source cass-a --delta 1 --site -33.9,151.2,50 --time 2026-12-16T12:00:00Z",
         "--site: The source stands at -"},
        {"gt --source cass-a --delta 1 --elevation 30 --site -33.9,151.2,50 --time "
         "2026-12-16T12:00:00Z",
         "below 1 degree: no G/T is measured there."},
        {"sky --site 48.1,11.6 --time 2026-12-16T12:00:60Z", "is not a UTC time"},
    };
    for (const auto& row : rows) {
        const Outcome o = RunCli(row.args);
        // Status 2 and exactly one line on the error output are the rule for input that cannot be
        // used.
        EXPECT_EQ(o.status, 2) << row.args;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << row.args << "\n" << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

// Three rows for three cases: an empty elevation is computed, a given one of 50 is kept, and a
// latitude without its longitude is an error of that row alone.
TEST(CliSky, BatchRowsTakeTheirPlace) {
    if (BuildHasNoSky()) {
        GTEST_SKIP() << "no sky in this build";
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("qlr_sky_batch_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(path) << "source,delta,latitude,longitude,height,elevation,time\n"
                           "moon,1,48.1,11.6,500,,2026-12-16T14:05:00Z\n"
                           "moon,1,48.1,11.6,500,50,2026-12-16T14:05:00Z\n"
                           "moon,1,48.1,,,,2026-12-16T14:05:00Z\n";
    const Outcome o = RunCli("batch --format jsonl " + path.string());
    // Removed before the checks, so that a failing one leaves no file behind.
    std::filesystem::remove(path);
    // One bad row decides the status, yet the two good rows are still written, in the order of the
    // input.
    EXPECT_EQ(o.status, 2);
    std::istringstream lines(o.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(nlohmann::json::parse(line)["sky"]["computed"],
              nlohmann::json({"elevation", "moon_fraction"}));
    std::getline(lines, line);
    EXPECT_EQ(nlohmann::json::parse(line)["sky"]["computed"], nlohmann::json({"moon_fraction"}));
    std::getline(lines, line);
    EXPECT_EQ(nlohmann::json::parse(line)["error"],
              "latitude, longitude: both are needed for the sky");
}

// The reverse of the guard in the other tests: a build runs either this one or those. The status
// is 1 here, against 2 for input that cannot be used.
TEST(CliSky, ABuildWithoutTheSkySaysSoInOneLine) {
    if (!BuildHasNoSky()) {
        GTEST_SKIP() << "this build has the sky";
    }
    for (const char* args : {"sky --site 48.1,11.6", "gt --source moon --delta 1 --site 48,11"}) {
        const Outcome o = RunCli(args);
        EXPECT_EQ(o.status, 1) << args;
        // Compared whole, so a second line or any added text would fail.
        EXPECT_EQ(o.err, std::string("quillary-cli: ") + kNoSky + " (it has no ERFA)\n");
    }
}

} // namespace
