// The command-line contract, exercised on the real program.

#include "gt/c_format.h"
#include "support/cli_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace {

using namespace qlr::test_support;

// Cuts at the first newline. When there is none, find gives npos and the whole text comes back, so
// empty output yields an empty string and the comparison in the caller fails with a readable
// difference.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Looks at the status and standard output only, so a run that also warned on standard error still
// parses. The status check is not fatal: after a failed run the parse goes ahead, and empty output
// makes it throw, which ends the calling test as a failure.
nlohmann::json Json(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return nlohmann::json::parse(outcome.out);
}

// JSON numbers parse as doubles, and the double nearest to the printed 22.2246094 is not the float
// the program held. Narrowing rounds to the nearest float, 22.224609375, so exact comparison
// becomes possible again.
float StoredFloat(const nlohmann::json& value) {
    return static_cast<float>(value.get<double>());
}

// Shared by the text, JSON and locale tests, which append further options to it. The six fluxes
// stand in the order of the frequencies that the flux subcommand lists: 1415, 2695, 2800, 4995,
// 8800 and 15400 MHz.
const char kSolarWorked[] = "gt --source sun --delta 19.01 --flux 100,120,125,150,250,550";

TEST(CliGt, WorkedExamplesAsText) {
    struct Row {
        std::string args;
        const char* firstLine;
    };
    const Row rows[] = {
        {kSolarWorked, "G/T = 22.2246 dB/K"},
        {"gt --source moon --delta 1.0", "G/T = 24.0464 dB/K"},
        {"gt --source cass-a --delta 0.44 --year 2007", "G/T = 22.7742 dB/K"},
        {"gt --source cass-a --delta 0.44 --year 2020 --frequency 4000 --antenna cassegrain",
         "G/T = 30.3542 dB/K"},
        {"gt --source moon --delta 1 --frequency 10000 --moon-fraction 0.2 "
         "--antenna cassegrain",
         "G/T = 34.2858 dB/K"},
        {"gt --source sun --delta 19.01 --flux 100,120,125,150,250,550 --frequency 4000 "
         "--antenna cassegrain --bf-cass 59",
         "G/T = 28.8616 dB/K"},
    };
    // Standard error must be empty as well as the status 0: a warning on a plain worked example
    // would be a change of the contract even with the right figure.
    for (const Row& row : rows) {
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, 0) << row.args << "\n" << o.err;
        EXPECT_EQ(FirstLine(o.out), row.firstLine) << row.args;
        EXPECT_EQ(o.err, "") << row.args;
    }
    const Outcome solar = RunCli(kSolarWorked);
    // No frequency is given, so the default applies: 0.1333333333 is 3e8 / 2250e6. This step uses
    // the rounded speed of light, unlike the SEFD, which is computed with 299792458 m/s.
    EXPECT_NE(solar.out.find("\nWavelength = 0.1333333333\n"), std::string::npos) << solar.out;
    // The rise with the background taken out, in decibels: 10^(19.01 / 10) = 79.616, less 1 is
    // 78.616, and 10 log10 of that is 18.955.
    EXPECT_NE(solar.out.find("\nYfactor = 18.95510607\n"), std::string::npos);
    // Interval 1 is the pair of fluxes around the default 2250 MHz. The searches start and end
    // with a newline so that they match a whole line and not a part of a longer one.
    EXPECT_NE(solar.out.find("\nFlux interval = 1 (1415 and 2695 MHz)\n"), std::string::npos);
}

TEST(CliGt, JsonCarriesTheStoredFloat) {
    const nlohmann::json sun = Json(RunCli(std::string(kSolarWorked) + " --json"));
    EXPECT_EQ(sun["source"], "sun");
    EXPECT_EQ(StoredFloat(sun["gt"]), 22.224609375f);
    // dump() writes the parsed double in its shortest form, so it shows the digits the program
    // printed. Nine significant digits are enough to give back any single-precision float.
    EXPECT_EQ(sun["gt"].dump(), "22.2246094") << "printed as %.9g";
    // The display figure is a string of its own with six digits, so a reader need not round the
    // nine-digit number.
    EXPECT_EQ(sun["gt_display"], "22.2246");
    EXPECT_EQ(sun["flux_interval"], 1);
    EXPECT_EQ(StoredFloat(sun["beam_factor"]), 70.0f);
    // The tolerance is half a unit in the seventh decimal, the last one written in the expected
    // value, so this checks each digit given here. The key is matched as the program spells it.
    EXPECT_NEAR(sun["steps"]["Aperaturecorrection"].get<double>(), 0.8813148, 5e-8);

    const nlohmann::json moon = Json(RunCli("gt --source moon --delta 1 --json"));
    // Widening the float to double and comparing for equality demands the very same float; a
    // result one float away would fail.
    EXPECT_EQ(static_cast<double>(StoredFloat(moon["gt"])), 24.046430587768555);
    // The key is left out for a source that uses no flux table, not written as null or zero.
    EXPECT_FALSE(moon.contains("flux_interval"));
    EXPECT_NEAR(moon["steps"]["Moontemp"].get<double>(), 213.5829023, 5e-8);

    const nlohmann::json cass = Json(RunCli("gt --source cass-a --delta 0.44 --year 2007 --json"));
    EXPECT_EQ(static_cast<double>(StoredFloat(cass["gt"])), 22.77420425415039);
}

TEST(CliGt, JudgementBesideTheFigure) {
    // Text: the first line as ever, the expanded uncertainty on the second.
    const Outcome sun = RunCli(kSolarWorked);
    // Everything before the Source line is compared as one piece, which fixes the number and order
    // of the leading lines. The 0.87 dB is twice the 0.434 dB of the source flux: 10 % is 10 x 0.1
    // / ln 10 = 0.434 dB, and k = 2 gives 0.869.
    EXPECT_EQ(sun.out.substr(0, sun.out.find("\nSource")),
              "G/T = 22.2246 dB/K\nG/T = 22.2246 dB/K \u00b1 0.87 dB, k = 2 (nu_eff = infinite)\n"
              "SEFD = 11711 Jy (40.69 dBJy) \u00b1 0.87 dB");
    EXPECT_NE(sun.out.find("\nType B (source flux 10 %) = 0.434 dB\n"), std::string::npos);

    const nlohmann::json moon = Json(RunCli("gt --source moon --delta 1 --frequency 20000 --json"));
    EXPECT_EQ(moon["published"]["model"], "Daywitt (1984) lunar brightness model");
    EXPECT_EQ(moon["published"]["gt_display"], "38.5879");
    // The sign is published minus ours, so a negative value goes with the word "below" in the
    // warning. Its size, 0.74 dB, is over the 0.5 dB limit, which is why the third warning appears
    // at all.
    EXPECT_NEAR(moon["published"]["difference_db"].get<double>(), -0.74, 0.005);
    // Fatal on purpose of the next check: indexing a const JSON array past its end is undefined,
    // so the size has to be settled before element 2 is read.
    ASSERT_EQ(moon["warnings"].size(), 3u);
    EXPECT_EQ(moon["warnings"][2],
              "The published model gives a G/T 0.74 dB below ours (more than 0.5 dB apart).");
    EXPECT_EQ(moon["uncertainty"]["source_flux_percent"], 4.34);
    EXPECT_EQ(moon["uncertainty"]["type_a_db"], 0.0);
    EXPECT_EQ(moon["uncertainty"]["k"], 2);
    // JSON has no infinity, so an unlimited number of degrees of freedom is written as null. It
    // goes with type_a_db being exactly 0.
    EXPECT_TRUE(moon["uncertainty"]["nu_eff"].is_null()) << "infinite: type B only";

    // SEFD = 8 pi k / (lambda^2 G/T) in janskys, with the G/T's expanded uncertainty.
    const nlohmann::json sefd = moon["sefd"];
    // The exact speed of light is needed here. For the solar example at 2250 MHz it gives the
    // 11711 Jy shown in the text output, where 3e8 would give about 11695 Jy.
    const double lambda = 299792458.0 / 20000e6;
    const double gOverT = std::pow(10.0, moon["gt"].get<double>() / 10);
    // The last factor turns W/(m^2 Hz) into janskys, 1e-26 each.
    const double jy = 8 * 3.14159265358979 * 1.380649e-23 / (lambda * lambda * gOverT) / 1e-26;
    // Compared as a ratio, since the value may be of any size. The nine digits of gt leave about
    // 1e-8 of relative error in gOverT, well inside the 1e-7 allowed.
    EXPECT_NEAR(sefd["jy"].get<double>() / jy, 1.0, 1e-7);
    EXPECT_NEAR(sefd["dbjy"].get<double>(), 10 * std::log10(jy), 1e-6);
    // The SEFD is a constant divided by the G/T, so in decibels the two carry the same uncertainty
    // and the values must be identical.
    EXPECT_EQ(sefd["expanded_db"], moon["uncertainty"]["expanded_db"]);

    const nlohmann::json plain = Json(RunCli(std::string(kSolarWorked) + " --json"));
    EXPECT_TRUE(plain["warnings"].empty());
    EXPECT_FALSE(plain.contains("published")) << "the Sun's flux is measured, not modelled";

    // Repeated readings: the figure of their mean rise in linear power, a type A term from
    // the readings' own figures, k from the effective degrees of freedom.
    const nlohmann::json three = Json(RunCli("gt --source cass-a --delta 0.44,0.45,0.43 --year "
                                             "2007 --flux-uncertainty 3 --json"));
    const auto& readings = three["uncertainty"]["readings"];
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(StoredFloat(readings[0]), 22.77420425415039f);
    // The mean is taken in linear power and not in decibels. For 0.44, 0.45 and 0.43 dB it is
    // about 0.4400077 dB, a little above the decibel mean of 0.44, so a program averaging decibels
    // would miss the equality below.
    const float meanRise = static_cast<float>(
        10 *
        std::log10((std::pow(10.0, 0.044f) + std::pow(10.0, 0.045f) + std::pow(10.0, 0.043f)) / 3));
    // Nine significant digits carry the float through the command line unchanged, so the
    // single-rise run starts from the same value as the mean of the three readings.
    const std::string y = qlr::FormatC("%.9g", meanRise);
    const nlohmann::json ofY = Json(
        RunCli("gt --source cass-a --delta " + y + " --year 2007 --flux-uncertainty 3 --json"));
    EXPECT_EQ(three["gt"], ofY["gt"]);
    // Small rises magnify the spread. Near 0.44 dB the source adds only 10^0.044 - 1 = 0.107 of
    // the background, so a change of 0.01 dB in the rise moves the figure by about 0.1 dB.
    EXPECT_GT(three["uncertainty"]["type_a_db"].get<double>(), 0.01);
    EXPECT_EQ(three["uncertainty"]["source_flux_percent"], 3.0);
    EXPECT_GT(three["uncertainty"]["k"].get<double>(), 2.0);
    // Three readings have two degrees of freedom. Combining them with a flux term of unlimited
    // degrees can only raise the effective number, so 2 is the lower bound, and a finite number
    // pushes k above 2.
    EXPECT_GE(three["uncertainty"]["nu_eff"].get<double>(), 2.0);

    // The instrument's Y with its readings beside it: the figure of Y, the same budget.
    const nlohmann::json measured =
        Json(RunCli("gt --source cass-a --delta " + y + " --delta-readings 0.44,0.45,0.43 " +
                    "--year 2007 --flux-uncertainty 3 --json"));
    EXPECT_EQ(measured["gt"], ofY["gt"]);
    // Compares the whole object, so the listed readings, both uncertainty terms, k and nu_eff must
    // all agree between the two ways of giving the same readings.
    EXPECT_EQ(measured["uncertainty"], three["uncertainty"]);
    // One reading gives no spread: said, not taken for none.
    const nlohmann::json one =
        Json(RunCli("gt --source cass-a --delta 0.44 --delta-readings 0.44 --year 2007 --json"));
    EXPECT_EQ(one["uncertainty"]["type_a_db"], 0.0);
    // The warnings are searched as one dumped text, so the test does not depend on where in the
    // list this one stands.
    EXPECT_NE(one["warnings"].dump().find("With one reading: no type A"), std::string::npos)
        << one["warnings"];

    // Among the bad cases is a list in --delta together with --delta-readings: the readings may be
    // given in one place only. A list is also refused as a whole when a single element is no
    // number, zero or negative.
    for (const char* bad : {"gt --source moon --delta 1,x", "gt --source moon --delta 1,-3",
                            "gt --source moon --delta 1 --flux-uncertainty -2",
                            "gt --source moon --delta 1,2 --delta-readings 1,2",
                            "gt --source moon --delta 1 --delta-readings 1,0",
                            "gt --source moon --delta 1 --delta-readings 1,y"}) {
        const Outcome o = RunCli(bad);
        EXPECT_EQ(o.status, 2) << bad;
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
}

TEST(CliGt, TheGasesAndARequiredFigureBesideTheReportedOne) {
    const nlohmann::json standard = Json(RunCli("gt --source moon --delta 2 --frequency 20000 "
                                                "--elevation 30 --json"));
    // A reference into standard, which has to outlive every use of it below.
    const nlohmann::json& a = standard["atmosphere"];
    EXPECT_EQ(a["model"], "ITU-R P.676-13");
    EXPECT_EQ(a["pressure_hpa"], 1013.25);
    // Total attenuation per kilometre is the plain sum of the two gases. The tight 1e-12 leaves
    // room for rounding of the addition only.
    EXPECT_NEAR(a["specific_db_per_km"]["total"].get<double>(),
                a["specific_db_per_km"]["oxygen"].get<double>() +
                    a["specific_db_per_km"]["water_vapour"].get<double>(),
                1e-12);
    EXPECT_NEAR(a["difference_db"].get<double>(),
                a["slant_db"].get<double>() - a["fixed_loss_db"].get<double>(), 1e-5);
    // Only the water vapour differs between the two runs. It changes the atmosphere block but must
    // leave gt untouched, to the last digit.
    EXPECT_EQ(standard["gt"], Json(RunCli("gt --source moon --delta 2 --frequency 20000 "
                                          "--elevation 30 --water-vapour-gm3 20 --json"))["gt"])
        << "the reported figure keeps the fixed loss";

    const nlohmann::json measured =
        Json(RunCli("gt --source moon --delta 2 --frequency 20000 --elevation 30 "
                    "--pressure-hpa 950 --temperature-c 30 --water-vapour-gm3 20 --json"));
    EXPECT_EQ(measured["atmosphere"]["pressure_hpa"], 950.0);
    EXPECT_NEAR(measured["atmosphere"]["temperature_c"].get<double>(), 30.0, 1e-9);
    // Warm air with 20 g/m3 of water vapour attenuates more at 20 GHz. The difference is the slant
    // loss less the fixed loss, so it has to grow.
    EXPECT_GT(measured["atmosphere"]["difference_db"].get<double>(),
              a["difference_db"].get<double>());

    const Outcome text = RunCli("gt --source moon --delta 2 --frequency 20000 --elevation 30");
    EXPECT_NE(text.out.find("\nG/T with the gases of P.676 = "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nWarning: The gases of ITU-R P.676 give a G/T "), std::string::npos);

    // A required figure: decided, said and in JSON.
    const Outcome decided = RunCli("gt --source moon --delta 2 --required-gt 20");
    // The required figures lie far to either side of the result, so the decisions do not hang on
    // U. A rise of 1 dB gives 24.05 dB/K, and 2 dB adds about 3.5 dB, as 10^0.2 - 1 is 2.26 times
    // 10^0.1 - 1. That is some 27.6 dB/K, between 20 and 40.
    EXPECT_NE(decided.out.find("\nConformity: meets the required G/T of 20 dB/K; decision rule: "
                               "meets when G/T - U >= required"),
              std::string::npos)
        << decided.out;
    const nlohmann::json far = Json(RunCli("gt --source moon --delta 2 --required-gt 40 --json"));
    EXPECT_EQ(far["conformity"]["decision"], "does not meet");
    EXPECT_EQ(far["conformity"]["required_gt"], 40.0);
    // Holds for a null value and for a missing key alike: operator[] on a JSON object that is not
    // const adds a missing key with null.
    EXPECT_TRUE(Json(RunCli("gt --source moon --delta 2 --json"))["conformity"].is_null());

    for (const char* bad :
         {"--pressure-hpa 0", "--temperature-c 200", "--water-vapour-gm3 -1", "--pressure-hpa x"}) {
        const Outcome o = RunCli(std::string("gt --source moon --delta 2 ") + bad);
        EXPECT_EQ(o.status, 2) << bad;
        // The text before the first blank is the option itself, for example --pressure-hpa, and
        // the message has to name it.
        EXPECT_NE(o.err.find(std::string(bad).substr(0, std::string(bad).find(' '))),
                  std::string::npos)
            << o.err;
    }
}

TEST(CliGt, CassAYearDefaultsToThisUtcYear) {
    const nlohmann::json cass = Json(RunCli("gt --source cass-a --delta 0.44 --json"));
    // The system clock counts from 1970 in UTC, so flooring to whole days gives the UTC date with
    // no time zone involved. That is the calendar the program is expected to use as well.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const int year = static_cast<int>(std::chrono::year_month_day{today}.year());
    // Straddling New Year's midnight is the only way this can differ.
    EXPECT_TRUE(cass["year"] == year || cass["year"] == year + 1) << cass.dump();
    // A test dated in another year is computed for its own year, unless --year says else.
    const nlohmann::json dated =
        Json(RunCli("gt --source cass-a --delta 0.44 --time 2020-06-01T12:00:00Z --json"));
    EXPECT_EQ(dated["year"], 2020);
    EXPECT_EQ(dated["gt"],
              Json(RunCli("gt --source cass-a --delta 0.44 --year 2020 --json"))["gt"]);
    // Order of precedence for the year: --year first, then the year of --time, then the current
    // one. Both options are given here and 2007 wins over 2020.
    EXPECT_EQ(Json(RunCli("gt --source cass-a --delta 0.44 --time 2020-06-01T12:00:00Z --year "
                          "2007 --json"))["year"],
              2007);
}

TEST(CliGt, FluxFromANoaaFile) {
    const std::string file = Fixture("curind-2025-12-19.txt");
    const nlohmann::json j = Json(
        RunCli("gt --source sun --delta 19.01 --flux-file " + file + " --station san-vito --json"));
    // The leading blank belongs to the stamp: it is the rest of the file's line kept as it stands,
    // and the report writes it the same way.
    EXPECT_EQ(j["flux_time_stamp"], " 2025 Dec 19 2234 UTC");
    EXPECT_EQ(j["station"], "san-vito");
    EXPECT_EQ(j["flux_sfu"]["low"], 78);
    EXPECT_EQ(j["flux_sfu"]["high"], 101);
    // At the default frequency only the first two fluxes enter, 1415 and 2695 MHz. The other four
    // may therefore be left empty, but their commas must stay so that the list has six places.
    const nlohmann::json same =
        Json(RunCli("gt --source sun --delta 19.01 --flux 78,101,,,, --json"));
    EXPECT_EQ(j["gt"], same["gt"]);
}

TEST(CliGt, LowElevationWarnsAndGoesOn) {
    const Outcome o = RunCli("gt --source moon --delta 1 --elevation 10");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(FirstLine(o.out), "G/T = 24.1749 dB/K");
    EXPECT_EQ(o.err,
              "quillary-cli: warning: Measurements below 10 degrees may not be as accurate as "
              "desired\n");
    // The limit takes in 10 degrees itself: 10 warns and 11 does not.
    EXPECT_EQ(RunCli("gt --source moon --delta 1 --elevation 11").err, "");

    // The warning is one of the figure's warnings too, first, in JSON and in text.
    const Outcome json = RunCli("gt --source moon --delta 1 --elevation 10 --json");
    // With --json the warning still goes to standard error, so standard output remains one JSON
    // document that can be parsed.
    EXPECT_EQ(json.err, o.err);
    // Equality with a one-element array shows both the wording and that no other warning is added.
    EXPECT_EQ(Json(json)["warnings"],
              nlohmann::json::array({"Measurements below 10 degrees may not be as accurate as "
                                     "desired"}));
    EXPECT_NE(o.out.find("\nWarning: Measurements below 10 degrees"), std::string::npos) << o.out;
}

TEST(CliGt, BadInputIsOneLineAndStatusTwo) {
    struct Row {
        std::string args;
        std::string mustName; // the option and/or value the message names
    };
    // This file also serves as bad input. Without --station it is read for Learmonth, the default,
    // and the expected message then reports no value at 1415 MHz, while san-vito has one in the
    // tests above.
    const std::string file = Fixture("curind-2025-12-19.txt");
    // The arguments pass through a shell, so the rows can quote blanks and build control
    // characters with printf. Two worked cases: readings of 10 and 10.2 dB average to 10 log10((10
    // + 10.4713) / 2) = 10.1012 dB, and 500 sevens with an x make 501 characters, of which the
    // message shows 80. A size of 1e-45 is accepted as a number and fails only at the infinite
    // result.
    const Row rows[] = {
        {"gt --source sun", "--delta"},
        {"gt --delta 1", "--source"},
        {"gt --source mars --delta 1", "mars"},
        {"gt --source moon --delta 1 --antenna offset", "offset"},
        {"gt --source moon --delta abc", "--delta: 'abc' is not a number"},
        {"gt --source moon --delta 1 --size 12.5m", "--size: '12.5m'"},
        {"gt --source moon --delta 1 --frequency 2250.5", "--frequency: '2250.5'"},
        {"gt --source moon --delta 1 --frequency 99999999999", "--frequency"},
        {"gt --source moon --delta 0", "--delta: '0'"},
        {"gt --source moon --delta -1", "--delta: '-1'"},
        {"gt --source moon --delta nan", "--delta: 'nan'"},
        {"gt --source cass-a --delta 1 --frequency 0", "--frequency: '0'"},
        {"gt --source cass-a --delta 1 --size 0", "--size: '0'"},
        {"gt --source sun --delta 1 --elevation 0 --flux 1,2,3,4,5,6", "--elevation: '0'"},
        {"gt --source moon --delta 1 --elevation -3", "--elevation: '-3'"},
        {"gt --source moon --delta 1 --moon-fraction 1.5", "--moon-fraction: '1.5'"},
        {"gt --source moon --delta 1 --moon-fraction -0.1", "--moon-fraction: '-0.1'"},
        {"gt --source sun --delta 19", "Please Enter Flux values or try LIVE UPDATE BUTTON for"},
        {"gt --source sun --delta 19 --flux '100,no data,,,,'", "2695 MHz"},
        {"gt --source sun --delta 19 --flux 1,2,3", "--flux"},
        {"gt --source sun --delta 19 --flux 1,2,3,4,5,6,7", "--flux"},
        {"gt --source sun --delta 19 --flux 1,x,3,4,5,6", "--flux: 'x'"},
        {"gt --source sun --delta 19 --flux-file " + file, "--flux-file: no value at 1415 MHz"},
        {"gt --source sun --delta 19 --flux-file " + file + " --station mars", "--station: 'mars'"},
        {"gt --source sun --delta 19 --flux 1,2,3,4,5,6 --flux-file " + file, "--flux"},
        {"gt --source moon --delta 1 --unknown", "--unknown"},
        {"flux", "FILE"},
        {"", "subcommand"},
        {"flux " + file + " --station nowhere", "--station: 'nowhere'"},
        // Numbers no measurement can have, and years that are typing errors.
        {"gt --source moon --delta inf", "--delta: 'inf'"},
        {"gt --source moon --delta 1e39", "--delta: '1e39'"},
        {"gt --source moon --delta 1 --size -inf", "--size: '-inf'"},
        {"gt --source moon --delta 1 --bf-prime nan", "--bf-prime: 'nan'"},
        {"gt --source moon --delta 1 --moon-fraction nan", "--moon-fraction: 'nan'"},
        {"gt --source cass-a --delta 1 --year -2147483648", "--year: '-2147483648'"},
        {"gt --source cass-a --delta 1 --year 1899", "--year: '1899'"},
        {"gt --source cass-a --delta 1 --year 10000", "--year: '10000'"},
        // Readings that are not the --delta's, or no rise a receiver gives.
        {"gt --source moon --delta 1 --delta-readings 10,10.2",
         "--delta-readings: the readings' mean rise is 10.1012 dB, not the --delta of 1 dB"},
        {"gt --source moon --delta 1 --delta-readings 1,1e38",
         "--delta-readings: '1,1e38': a rise of 1e38 dB is above 100 dB"},
        {"gt --source moon --delta 1 --delta-readings 1,300", "a rise of 300 dB is above 100 dB"},
        {"gt --source moon --delta 150", "--delta: '150': a rise of 150 dB is above 100 dB"},
        // Air that cannot be: more water vapour than saturation holds (Magnus).
        {"gt --source moon --delta 1 --temperature-c -80 --water-vapour-gm3 50",
         "--water-vapour-gm3: '50' is above saturation at -80.0 C (0.0012 g/m3)"},
        // Decimal numbers only: the C library's hexadecimal forms are no measurement.
        {"gt --source moon --delta 0x10", "--delta: '0x10' is not a number"},
        {"gt --source moon --delta 1 --size 0x10", "--size: '0x10' is not a number"},
        {"gt --source moon --delta 1 --required-gt 0x1p4", "--required-gt: '0x1p4' is not"},
        {"gt --source moon --delta 1 --size " + std::string(500, '7') + "x",
         "--size: '" + std::string(80, '7') + "... (501 characters)' is not a number"},
        // Setups whose G/T is not a finite number.
        {"gt --source moon --delta 3.11 --frequency 84000 --moon-fraction 0.93",
         "the G/T is not a finite number (nan)"},
        {"gt --source sun --delta 19 --frequency 3250 --flux 50,120,-125,150,250,550",
         "the G/T is not a finite number (nan)"},
        {"gt --source moon --delta 1 --size 1e-45", "the G/T is not a finite number (inf)"},
        // Text that would reach a report line must not break it.
        {"gt --source moon --delta 1 --report /tmp/qlr-never.qrp --antenna-id \"$(printf "
         "'A\\r\\nEnd of Test')\" --polarization rhcp --transmitter on",
         "--antenna-id: 'A\\x0d\\x0aEnd of Test' contains a line break"},
        // What the report's reader could not read back is never written.
        {"gt --source moon --delta 1 --report /tmp/qlr-never.qrp --antenna-id \"$(printf "
         "'%04090d' 0)\" --polarization rhcp --transmitter on",
         "--antenna-id: the antenna identifier is 4090 bytes, more than the 4083"},
        {"gt --source moon --delta 1 --report \"$(printf '/tmp/qlr\\tnever.qrp')\" --antenna-id A "
         "--polarization rhcp --transmitter on",
         "--report"},
    };
    for (const Row& row : rows) {
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, 2) << row.args << "\n" << o.out << o.err;
        // Nothing may reach standard output on bad input, so a caller that reads only that stream
        // cannot take half a result for a whole one.
        EXPECT_EQ(o.out, "") << row.args;
        // rfind with start position 0 can match only at the very beginning, which makes it a test
        // for a prefix.
        EXPECT_EQ(o.err.rfind("quillary-cli: ", 0), 0u) << o.err;
        // Has to come before the next check, which an empty text would pass: find gives npos, and
        // size() - 1 wraps round to that same value.
        ASSERT_FALSE(o.err.empty()) << row.args;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_NE(o.err.find(row.mustName), std::string::npos) << row.args << "\n" << o.err;
    }
}

TEST(CliGt, TheLowElevationWarningComesBeforeAMissingFlux) {
    const Outcome o = RunCli("gt --source sun --delta 19 --elevation 5");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind("quillary-cli: warning: ", 0), 0u) << o.err;
    // The newline in front of the program's name places the error at the start of a later line,
    // after the warning. The run still ends with status 2, because the missing flux is an error
    // and the low elevation is not.
    EXPECT_NE(o.err.find("\nquillary-cli: --flux: no value at 1415 MHz"), std::string::npos)
        << o.err;
}

// The system's words come in the user's language, although the calculator loads that
// language only when it has something to say.
TEST(CliFiles, SystemWordsInTheUsersLanguage) {
    // Both parts are needed: the message catalogue holds the German words, and the locale must be
    // installed for it to be chosen. The pattern accepts utf8 and UTF-8, as systems list the name
    // either way. GTEST_SKIP leaves the test at once.
    if (!std::filesystem::exists("/usr/share/locale/de/LC_MESSAGES/libc.mo") ||
        std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") != 0) {
        GTEST_SKIP() << "no German locale or no German messages of the C library here";
    }
    // The second argument sets the environment of this one run. Status 1 stands for trouble with a
    // file, where bad arguments give 2.
    const Outcome german = RunCli("flux /nonexistent/curind.txt", "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(german.status, 1);
    EXPECT_NE(german.err.find("Datei oder Verzeichnis nicht gefunden"), std::string::npos)
        << german.err;
    const Outcome english = RunCli("flux /nonexistent/curind.txt", "LC_ALL=C.UTF-8");
    EXPECT_NE(english.err.find("No such file or directory"), std::string::npos) << english.err;
}

TEST(CliFiles, ProblemsWithFilesAreOneLineAndStatusOne) {
    struct Row {
        std::string args;
        std::string mustSay;
    };
    // The name has 256 + 4 = 260 characters, over the 255 that common Linux file systems allow, so
    // the system itself refuses it. All three ways of opening a file have to pass that reason on.
    const std::string longName = "/tmp/" + std::string(256, 'a') + ".qrp";
    // /dev/zero has no end, so these rows would hang if the reader waited for the end of the file
    // before it checked the size. The row with a newline in the name shows it written as \x0a,
    // which keeps the message on one line.
    const Row rows[] = {
        {"gt --source moon --delta 1 --report " + longName +
             " --antenna-id A --polarization rhcp --transmitter on",
         "File name too long"},
        {"close-out " + longName, "File name too long"},
        {"flux " + longName, "File name too long"},
        {"flux /dev/zero", "cannot read /dev/zero: the file is over 1 MiB"},
        {"gt --source sun --delta 19 --flux-file /dev/zero", "the file is over 1 MiB"},
        {"flux \"$(printf '/tmp/no\\nsuch')\"", "cannot read /tmp/no\\x0asuch: No such file"},
        {"flux /tmp", "cannot read /tmp: Is a directory"},
    };
    for (const Row& row : rows) {
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, 1) << row.args << "\n" << o.err;
        EXPECT_EQ(o.out, "") << row.args;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        EXPECT_NE(o.err.find(row.mustSay), std::string::npos) << row.args << "\n" << o.err;
    }
}

TEST(CliFlux, TextsAreWrittenWholeEvenWithAZeroByte) {
    const auto path =
        std::filesystem::temp_directory_path() / ("qlr_nul_" + std::to_string(::getpid()) + ".txt");
    // The literal is split after \0 because the digit 3 would otherwise join the escape, and \03
    // is a single character of value 3.
    const char text[] = ":Product: indices\n:Issued: x\n:Solar_Radio_Flux:\n 1415    1\0"
                        "3\n";
    // sizeof counts the terminating zero too, so one is taken off, while the zero inside the text
    // is kept. The unnamed stream closes at the end of the statement, so the file is complete
    // before the program reads it.
    std::ofstream(path, std::ios::binary) << std::string(text, sizeof text - 1);
    const Outcome o = RunCli("flux " + path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(o.status, 0) << o.err;
    // The length is given because a string built from the pointer alone would end at the zero
    // byte. The 17 characters reach just past the closing quote, which shows that the text after
    // the zero was written.
    EXPECT_NE(o.out.find(std::string(" 1415 MHz  \"1\0"
                                     "3\"  1\n",
                                     17)),
              std::string::npos)
        << o.out;
}

TEST(CliGt, CassAAcceptsAnyElevation) {
    // Elevation 0 is refused for the Sun in the bad-input rows. Here it gives the same 22.7742 as
    // the worked example with no elevation.
    const Outcome o = RunCli("gt --source cass-a --delta 0.44 --year 2007 --elevation 0");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(FirstLine(o.out), "G/T = 22.7742 dB/K");
}

TEST(CliFlux, TextAndJson) {
    const std::string file = Fixture("curind-2025-12-19.txt");
    const Outcome text = RunCli("flux " + file + " --station san-vito");
    EXPECT_EQ(text.status, 0) << text.err;
    // The quoted part is the text as it stands in the file, blanks included, and the number after
    // it is what was read from it. A frequency without a value shows neither.
    EXPECT_EQ(text.out, "Time stamp: 2025 Dec 19 2234 UTC\n"
                        "Station: San Vito\n"
                        " 1415 MHz  \" 78\"  78\n"
                        " 2695 MHz  \"101\"  101\n"
                        " 2800 MHz  no data\n"
                        " 4995 MHz  \"114\"  114\n"
                        " 8800 MHz  \"273\"  273\n"
                        "15400 MHz  \"528\"  528\n");

    const Outcome json = RunCli("flux " + file + " --station san-vito --json");
    // Compared as bytes and not as parsed JSON, because parsing would sort the keys and lose their
    // order, the spacing and the final newline.
    EXPECT_EQ(json.out,
              "{\"time_stamp\":\" 2025 Dec 19 2234 UTC\",\"station\":\"san-vito\",\"values\":["
              "{\"frequency_mhz\":1415,\"text\":\" 78\",\"value\":78,\"found\":true},"
              "{\"frequency_mhz\":2695,\"text\":\"101\",\"value\":101,\"found\":true},"
              "{\"frequency_mhz\":2800,\"text\":\"no data\",\"value\":0,\"found\":false},"
              "{\"frequency_mhz\":4995,\"text\":\"114\",\"value\":114,\"found\":true},"
              "{\"frequency_mhz\":8800,\"text\":\"273\",\"value\":273,\"found\":true},"
              "{\"frequency_mhz\":15400,\"text\":\"528\",\"value\":528,\"found\":true}]}\n");
    EXPECT_EQ(Json(RunCli("flux " + file + " --json"))["station"], "learmonth") << "the default";
}

TEST(CliFlux, TextsKeepCarriageReturnsAndLatin1) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("qlr_cli_latin1_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, and so writes out its buffer, before the program
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        // The literal is split after \xE9 because a hexadecimal escape takes every hex digit that
        // follows, and the c would be one of them.
        out << ":Product: indices\r\n:Issued: 15 D\xE9"
               "c\r\n 1415     72\n";
    }
    const nlohmann::json j = Json(RunCli("flux " + path.string() + " --json"));
    std::filesystem::remove(path);
    // The single Latin-1 byte E9 comes out as the two UTF-8 bytes C3 A9, as JSON text has to be
    // UTF-8. The carriage return before the line's newline stays part of the stamp.
    EXPECT_EQ(j["time_stamp"], " 15 D\xC3\xA9"
                               "c\r");
    EXPECT_EQ(j["values"][0]["text"], " 72");
    EXPECT_EQ(j["values"][1]["text"], "no data");
}

TEST(CliFlux, UnreadableFileIsStatusOneAndSaysWhy) {
    const Outcome missing = RunCli("flux /nonexistent/noaadata.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "quillary-cli: cannot read /nonexistent/noaadata.txt: No such file or directory\n");
    const Outcome directory = RunCli("gt --source sun --delta 19 --flux-file /");
    EXPECT_EQ(directory.status, 1) << directory.err;
    EXPECT_NE(directory.err.find("cannot read /"), std::string::npos);
}

TEST(CliLocale, GermanLocaleGivesTheSameBytes) {
    // German writes a decimal comma, so a number routine that followed the locale would read 13.5
    // as 13 or print 22,2246. The size is there to test reading and the results to test writing.
    const std::string args = std::string(kSolarWorked) + " --size 13.5 --json";
    const Outcome c = RunCli(args, "LC_ALL=C");
    const Outcome de = RunCli(args, "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(de.out, c.out);
    EXPECT_EQ(de.err, c.err);
    const Outcome text = RunCli(kSolarWorked, "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(FirstLine(text.out), "G/T = 22.2246 dB/K");
}

// Every float in the JSON is written in at most nine significant digits: the shortest
// text that reads back to it, whatever the system's own number reading.
TEST(CliGt, JsonFloatsAreTheirShortestText) {
    const Outcome o = RunCli("gt --json --source cass-a --antenna cassegrain --size 42.18 "
                             "--elevation 25 --frequency 6900 --delta 28.21,28.3 --bf-prime 63.2 "
                             "--bf-cass 51.0 --year 1993");
    const nlohmann::json j = Json(o);
    const float first = StoredFloat(j["uncertainty"]["readings"][0]);
    // The comma after the digits is part of the search, so a longer number that only begins with
    // 76.4129486 does not match.
    EXPECT_NE(o.out.find("\"readings\":[76.4129486,"), std::string::npos) << o.out;
    EXPECT_EQ(first, 76.4129486f);
    const Outcome one = RunCli("gt --json --source cass-a --antenna cassegrain --size 42.18 "
                               "--elevation 25 --frequency 6900 --delta 28.21 --bf-prime 63.2 "
                               "--bf-cass 51.0 --year 1993");
    EXPECT_NE(one.out.find("\"gt\":76.4129486,"), std::string::npos) << one.out;
    // Each float as written, digits counted in the text itself (a JSON library would
    // write the parsed double again in its own way).
    for (const Outcome& out : {o, one}) {
        // Each key includes its quotes and colon, so "gt": does not find gt_display. After
        // "readings":[ the text up to the next comma is the first reading.
        for (const char* key : {"\"gt\":", "\"beam_factor\":", "\"readings\":["}) {
            // Visits every place where the key occurs, nested objects included; starting again one
            // character further on keeps the search from finding the same place twice.
            for (std::size_t at = out.out.find(key); at != std::string::npos;
                 at = out.out.find(key, at + 1)) {
                const std::size_t from = at + std::strlen(key);
                const std::string text =
                    out.out.substr(from, out.out.find_first_of(",]}", from) - from);
                std::size_t digits = 0;
                for (const char c : text) {
                    // Adds 1 for a digit and 0 for anything else, so the decimal point and a sign
                    // do not count.
                    digits += c >= '0' && c <= '9';
                }
                EXPECT_LE(digits, 9u) << key << text;
            }
        }
    }
}

// File names outside ASCII, given on the real command line, name those files in every
// subcommand (under Wine too, where the program gets them as UTF-8).
TEST(CliNames, FileNamesOutsideAscii) {
    // The process number keeps test programs that run at the same time apart. Anything left by an
    // earlier process with the same number is removed first.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qlr_names_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto at = [&dir](const char* utf8) { return dir / std::filesystem::path(utf8); };
    // The names hold blanks as well as letters outside ASCII, so the shell needs them in single
    // quotes.
    const auto quoted = [&at](const char* utf8) { return "'" + at(utf8).string() + "'"; };
    std::filesystem::copy_file(Fixture("curind-2025-12-19.txt"), at("curind \xC3\xBC.txt"));
    std::ofstream(at("in \xC3\xBC.csv")) << "source,delta,antenna_id,polarization,transmitter\n"
                                            "moon,1,A,rhcp,off\n";
    struct Row {
        std::string args;
        const char* creates; // a file the run must leave, if any
    };
    // The order of the rows matters. The gt row creates the report, the first batch row adds its
    // one test to the same file, and the summary and close-out rows then need it to exist.
    const Row rows[] = {
        {"flux " + quoted("curind \xC3\xBC.txt"), nullptr},
        {"gt --source sun --delta 19 --flux-file " + quoted("curind \xC3\xBC.txt") +
             " --station san-vito",
         nullptr},
        {"gt --source moon --delta 1 --report " + quoted("GT \xC3\x98.qrp") +
             " --antenna-id A --polarization rhcp --transmitter on",
         "GT \xC3\x98.qrp"},
        {"batch " + quoted("in \xC3\xBC.csv") + " --output " + quoted("out \xC3\xBC.csv") +
             " --report " + quoted("GT \xC3\x98.qrp"),
         "out \xC3\xBC.csv"},
        {"batch " + quoted("in \xC3\xBC.csv") + " --flux-file " + quoted("curind \xC3\xBC.txt"),
         nullptr},
        {"report-summary " + quoted("GT \xC3\x98.qrp"), nullptr},
        {"close-out " + quoted("GT \xC3\x98.qrp"), nullptr},
    };
    for (const Row& row : rows) {
        const Outcome o = RunCli(row.args);
        EXPECT_EQ(o.status, 0) << row.args << "\n" << o.err;
        if (row.creates) {
            EXPECT_TRUE(std::filesystem::exists(at(row.creates))) << row.args;
        }
    }
    const std::string report = Slurp(at("GT \xC3\x98.qrp"));
    EXPECT_NE(report.find("Report file name: GT \xC3\x98.qrp\r\n"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\x0c') + 0, 0);
    EXPECT_NE(report.find("End of"), std::string::npos);
    // Two entries, one from the gt row and one from the single line of the batch file; closing out
    // adds none.
    EXPECT_EQ(
        Json(RunCli("report-summary " + quoted("GT \xC3\x98.qrp") + " --json"))["entries"].size(),
        2u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
    }
    // The two inputs, the batch output, the report and its .jsonl record make five. A name
    // converted wrongly would have left an extra file beside the right one.
    EXPECT_EQ(files, 5u) << "no file under a garbled name";
    EXPECT_TRUE(std::filesystem::exists(at("GT \xC3\x98.qrp.jsonl"))) << "the report's record";
    std::filesystem::remove_all(dir);
}

TEST(CliHelp, HelpAndVersion) {
    const Outcome help = RunCli("gt --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--moon-fraction"), std::string::npos);
    const Outcome version = RunCli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quillary-cli 1.1.0.1\n");
}

} // namespace

#include "gt/g_over_t.h"
#include "report/formula_appendix.h"
#include "report/report_text.h"

namespace {

using namespace qlr::test_support;

// Gives each test an empty folder and a report path in it that does not exist yet, and removes the
// folder afterwards. The blank in the report's name makes every test here also a test of a name
// that needs quoting.
class CliReport : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qlr_cli_report_" + std::to_string(::getpid()));
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::filesystem::path file = dir / "site survey.qrp";
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Wraps the path in single quotes for the shell, which works as long as the path has no single
    // quote in it.
    std::string Quoted() const {
        std::string quoted(1, '\'');
        quoted += file.string();
        quoted += '\'';
        return quoted;
    }
};

// The UTC line of the n-th entry in a report.
std::string StampOfEntry(const std::string& report, int n) {
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = report.find("\r\nUTC:", at) + 2;
    }
    return report.substr(at, 28);
}

TEST_F(CliReport, AddsEntriesWithTheFormsBytesAndClosesOut) {
    const std::string fluxFile = Fixture("curind-2025-12-19.txt");
    Outcome moon = RunCli("gt --source moon --delta 1 --report " + Quoted() +
                          " --antenna-id TEST-01 --polarization rhcp --transmitter on");
    ASSERT_EQ(moon.status, 0) << moon.err;
    Outcome sun = RunCli("gt --source sun --delta 19.01 --flux-file " + fluxFile +
                         " --station san-vito --report " + Quoted() +
                         " --antenna-id 'A B' --polarization lhcp --transmitter none");
    ASSERT_EQ(sun.status, 0) << sun.err;
    const std::string report = Slurp(file);

    // The same bytes the form's code writes for the same tests and stamps.
    qlr::TestSetup moonSetup;
    moonSetup.m_source = qlr::kSourceMoon;
    moonSetup.m_noiseDelta = 1.0f;
    moonSetup.m_antennaId = "TEST-01";
    qlr::ComputationState moonState;
    // Fills the state with the intermediate results that the entry prints, so it has to run before
    // TestEntry.
    qlr::LunarGt(moonSetup, moonState);

    qlr::TestSetup sunSetup;
    sunSetup.m_antennaId = "A B";
    sunSetup.m_polarization = qlr::kPolarizationLhcp;
    sunSetup.m_transmitter = qlr::kTransmitterNone;
    sunSetup.m_station = qlr::kStationSanVito;
    // Texts and numbers are kept apart: the entry can show "no data" where the calculation holds
    // 0. The interval is set by hand to 1, for 1415 and 2695 MHz, before SolarGt uses it.
    sunSetup.m_fluxText = {" 78", "101", "no data", "114", "273", "528"};
    qlr::ComputationState sunState;
    sunState.m_fluxValue = {78, 101, 0, 114, 273, 528};
    sunState.m_fluxInterval = 1;
    qlr::SolarGt(sunSetup, sunState);

    // The time of each entry is taken from the report under test, since the clock cannot be
    // foreseen; all other bytes are built independently. The header stands once, ahead of the
    // first entry, although two runs wrote to the file.
    const std::string expected =
        qlr::ReportHeader("site survey.qrp") +
        qlr::TestEntry(moonSetup, moonState, StampOfEntry(report, 0), "") +
        qlr::TestEntry(sunSetup, sunState, StampOfEntry(report, 1), " 2025 Dec 19 2234 UTC");
    EXPECT_EQ(report, expected);
    EXPECT_NE(report.find("Solar Flux Measurement station: San Vito\r\n"
                          "Flux file time =  2025 Dec 19 2234 UTC\r\n"),
              std::string::npos);

    const Outcome closed = RunCli("close-out " + Quoted());
    EXPECT_EQ(closed.status, 0) << closed.err;
    // Closing out only appends: the earlier bytes must be unchanged and the appendix must follow
    // them directly.
    EXPECT_EQ(Slurp(file), expected + qlr::FormulaAppendix());
}

TEST_F(CliReport, TheGtIsWrittenAsTheFormReadsItFromItsField) {
    // 6.46515083 as computed; the form's six-digit field holds 6.46515, which prints as
    // 6.4651 where the computed value would print as 6.4652.
    const Outcome o = RunCli("gt --source cass-a --delta 0.0090 --year 2026 --report " + Quoted() +
                             " --antenna-id A --polarization rhcp --transmitter on");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(Slurp(file).find("G/T Calculation =  6.4651 dB/K\r\n"), std::string::npos)
        << Slurp(file);
}

TEST_F(CliReport, ParallelRunsKeepEveryEntry) {
    // Four writers at once, 25 tests each, all starting on a report that does not exist.
    const std::string one = CliCommand() + " gt --source moon --delta 1 --report " + Quoted() +
                            " --polarization rhcp --transmitter on --antenna-id W";
    // Each writer is a subshell in the background, and wait holds the script until all four have
    // ended. Normal output is dropped, so anything printed is either an error message or the word
    // "failed".
    const std::string script = "for w in 1 2 3 4; do (for i in $(seq 25); do " + one +
                               "$w-$i >/dev/null || echo failed; done) & done; wait";
    // The command already contains single quotes around the path. Putting it in a file avoids a
    // second level of quoting for popen.
    const std::filesystem::path scriptFile = dir / "writers.sh";
    std::ofstream(scriptFile) << script << '\n';
    FILE* pipe = ::popen(("sh '" + scriptFile.string() + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[256];
    std::size_t got = 0;
    // Reads to the end of the pipe before closing it, so that the writers are not cut off while
    // they still have something to print.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        printed.append(buffer, got);
    }
    ::pclose(pipe);
    EXPECT_EQ(printed, "");
    const std::string report = Slurp(file);
    const auto count = [&report](const std::string& what) {
        std::size_t n = 0;
        for (auto at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    // Four writers of 25 tests make 100 entries. The header must still appear once only, although
    // all four may find the file missing at the start.
    EXPECT_EQ(count("Start of Test"), 100u);
    EXPECT_EQ(count("End of Test"), 100u);
    EXPECT_EQ(count("Report file name: "), 1u);
    for (int w = 1; w <= 4; ++w) {
        for (int i = 1; i <= 25; ++i) {
            // The line end is part of the search, since "W1-1" alone would also be found in W1-10
            // to W1-19.
            const std::string id =
                "Antenna ID = W" + std::to_string(w) + "-" + std::to_string(i) + "\r\n";
            EXPECT_EQ(count(id), 1u) << id;
        }
    }
}

TEST_F(CliReport, MissingReportOptionsAndUnwritableFiles) {
    // Each case leaves out one of the three options that a report needs, so each of them is shown
    // to be required by itself.
    for (const char* missing :
         {"--polarization rhcp --transmitter on", "--antenna-id X --transmitter on",
          "--antenna-id X --polarization rhcp"}) {
        const Outcome o = RunCli("gt --source moon --delta 1 --report " + Quoted() + " " + missing);
        EXPECT_EQ(o.status, 2) << missing;
        EXPECT_NE(o.err.find("is required with --report"), std::string::npos) << o.err;
    }
    EXPECT_EQ(RunCli("gt --source moon --delta 1 --report " + Quoted() +
                     " --antenna-id X --polarization up --transmitter on")
                  .status,
              2);
    // Checked after four refused runs: the options have to be judged before the file is opened, or
    // an empty report would be left behind. The close-out check further down relies on the file
    // still being absent.
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written on bad input";
    EXPECT_EQ(RunCli("gt --source moon --delta 1 --antenna-id X --polarization up").status, 0)
        << "accepted and unused without --report";

    // A missing folder is not created for the user. It counts as a file problem with status 1, as
    // all the options themselves are valid.
    const Outcome noFolder = RunCli("gt --source moon --delta 1 --report " + dir.string() +
                                    "/none/r.qrp --antenna-id X --polarization rhcp "
                                    "--transmitter on");
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("No such file or directory"), std::string::npos);

    const Outcome closeMissing = RunCli("close-out " + Quoted());
    EXPECT_EQ(closeMissing.status, 1);
    EXPECT_EQ(closeMissing.err,
              "quillary-cli: cannot write " + file.string() + ": No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(file)) << "close-out creates no report";
}

} // namespace
