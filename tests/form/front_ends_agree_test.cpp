// The same setups through the form, "quillary-cli gt --json" and "quillary-cli batch": the
// same figures and the same warnings, since all three read one evaluation.

#include "form_fixture.h"
#include "gt/c_format.h"
#include "gt/measured_rise.h"
#include "gt/messages.h"
#include "support/cli_runner.h"

#include <QPlainTextEdit>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qlr::test_support {
namespace {

// One setup, kept as the text that is typed into the form and put into the command line and the
// batch file, so no front end gets a differently formatted number. The pointers are not owned:
// text from elsewhere must outlive the Case, as rise.deltaText does below.
struct Case {
    const char* what;
    const char* source; // as the command line names it
    int sourceButton;
    const char* frequency;
    const char* elevation;
    const char* delta;
    const char* size;
    bool cassegrain;
    const char* moonFraction; // nullptr: not a Moon test
    std::array<const char*, kFluxCount> flux;
    std::size_t warnings; // how many the setup brings
};

// The later tests take the nearly full Moon by its index, kCases[3], so a new case belongs at the
// end. The elevations 8 and 5 count as low; 35, 44 and 52 do not.
const Case kCases[] = {
    {"the Sun's worked example",
     "sun",
     idc::kSolar,
     "2250",
     "35",
     "19.01",
     "13",
     false,
     nullptr,
     {"100", "120", "125", "150", "250", "550"},
     0},
    {"the Sun low, with a Cassegrain antenna",
     "sun",
     idc::kSolar,
     "7300",
     "8",
     "9.8",
     "7.3",
     true,
     nullptr,
     {"100", "120", "125", "150", "250", "550"},
     2},
    {"the Moon at 20 GHz and 5 degrees",
     "moon",
     idc::kMoon,
     "20000",
     "5",
     "2",
     "13",
     false,
     "0.5",
     {"", "", "", "", "", ""},
     4},
    {"the Moon nearly full at 8.4 GHz",
     "moon",
     idc::kMoon,
     "8400",
     "44",
     "3.11",
     "13",
     false,
     "0.93",
     {"", "", "", "", "", ""},
     1},
    {"Cas-A with a weak rise",
     "cass-a",
     idc::kCassA,
     "2250",
     "52",
     "0.46",
     "13",
     false,
     nullptr,
     {"", "", "", "", "", ""},
     1},
};

class FrontEndsAgree : public FormTest {
protected:
    // The form's figure, details and warnings after Calculate.
    void CalculateOnTheForm(const Case& s) {
        // The source comes first, because switching it presets the noise delta and puts stored
        // values back over typed text. The case's own values are typed after FillRequired, so that
        // they have the last word.
        Click(s.sourceButton);
        FillRequired();
        Click(s.cassegrain ? idc::kCassegrain : idc::kPrimeFocus);
        Type(idc::kFrequency, QString::fromLatin1(s.frequency));
        Type(idc::kElevation, QString::fromLatin1(s.elevation));
        Type(idc::kNoiseDelta, QString::fromLatin1(s.delta));
        Type(idc::kAntennaSize, QString::fromLatin1(s.size));
        if (s.moonFraction) {
            Type(idc::kMoonFraction, QString::fromLatin1(s.moonFraction));
        }
        for (std::size_t i = 0; i < kFluxCount; ++i) {
            Type(idc::kFlux1415 + static_cast<int>(i), QString::fromLatin1(s.flux[i]));
        }
        Click(idc::kCalculate);
    }

    // Builds the options for gt, for the Moon at 8.4 GHz "--source moon --frequency 8400
    // --elevation 44 --delta 3.11" and so on. The year is given as 2007 to match the fixture's
    // clock. --flux is added for the Sun alone, with the six values joined by commas:
    // "100,120,125,150,250,550".
    static std::string GtArguments(const Case& s) {
        std::string args = std::string("--source ") + s.source + " --frequency " + s.frequency +
                           " --elevation " + s.elevation + " --delta " + s.delta + " --size " +
                           s.size + " --antenna " + (s.cassegrain ? "cassegrain" : "prime") +
                           " --year 2007";
        if (s.moonFraction) {
            args += std::string(" --moon-fraction ") + s.moonFraction;
        }
        if (std::string(s.source) == "sun") {
            args += " --flux ";
            for (std::size_t i = 0; i < kFluxCount; ++i) {
                args += (i ? "," : "") + std::string(s.flux[i]);
            }
        }
        return args;
    }

    // Writes a header and one row and returns the path; the caller removes the file. The process
    // id keeps parallel test processes apart, but a second call in one process writes to the same
    // path, so one input must be used up before the next is written. The stream closes on return,
    // before the caller hands the path on.
    std::string BatchInput(const Case& s) {
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("qlr_agree_" + std::to_string(::getpid()) + ".csv");
        std::ofstream out(path, std::ios::binary);
        out << "source,frequency,elevation,delta,size,antenna,moon_fraction,year,flux_1415,"
               "flux_2695,flux_2800,flux_4995,flux_8800,flux_15400\n"
            << s.source << ',' << s.frequency << ',' << s.elevation << ',' << s.delta << ','
            << s.size << ',' << (s.cassegrain ? "cassegrain" : "prime") << ','
            << (s.moonFraction ? s.moonFraction : "") << ",2007";
        // The six commas are written for the other sources too, with empty cells, so that the row
        // keeps the header's 14 columns.
        for (const char* flux : s.flux) {
            out << ',' << (std::string(s.source) == "sun" ? flux : "");
        }
        out << '\n';
        return path.string();
    }
};

std::vector<std::string> WarningLines(const std::string& details) {
    std::vector<std::string> warnings;
    std::istringstream in(details);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so a
        // "Warning: " further in does not count. The prefix has 9 characters, hence substr(9).
        if (line.rfind("Warning: ", 0) == 0) {
            warnings.push_back(line.substr(9));
        }
    }
    return warnings;
}

TEST_F(FrontEndsAgree, SameFiguresAndWarningsOnTheFormInGtAndInBatch) {
    for (const Case& s : kCases) {
        SCOPED_TRACE(s.what);
        messages.Clear();
        CalculateOnTheForm(s);
        ASSERT_TRUE(view->LastEvaluation().has_value());
        const Evaluation& form = *view->LastEvaluation();
        const std::string details = view->CalculationDetails();

        const Outcome gt = RunCli("gt " + GtArguments(s) + " --json");
        ASSERT_EQ(gt.status, 0) << gt.err;
        const nlohmann::json single = nlohmann::json::parse(gt.out);

        const std::string input = BatchInput(s);
        const Outcome batch = RunCli("batch '" + input + "' --format jsonl");
        // Removed before the status is checked, since a failing ASSERT leaves the test at once.
        std::filesystem::remove(input);
        ASSERT_EQ(batch.status, 0) << batch.out << batch.err;
        // One input row gives one JSON line, so the whole output parses as one value; a second
        // line would make parse throw.
        const nlohmann::json row = nlohmann::json::parse(batch.out);

        // The stored figure: the form's field, its 32-bit value and both outputs.
        EXPECT_EQ(Edit(idc::kGt)->text().toStdString(), single["gt_display"]);
        EXPECT_EQ(form.gt, single["gt"].get<float>());
        EXPECT_EQ(row["gt"], single["gt"]);
        EXPECT_EQ(row["steps"], single["steps"]);

        // The same warnings in the same order, the low elevation among them.
        EXPECT_EQ(single["warnings"].size(), s.warnings) << single["warnings"].dump();
        EXPECT_EQ(nlohmann::json(WarningLines(details)), single["warnings"]) << details;
        EXPECT_EQ(row["warnings"], single["warnings"]);
        EXPECT_EQ(form.lowElevation, std::atoi(s.elevation) <= 10);

        // The published model on the same figure, and the same uncertainty.
        EXPECT_EQ(row.contains("published"), single.contains("published"));
        if (single.contains("published")) {
            EXPECT_EQ(row["published"], single["published"]);
            const std::string line =
                "Published G/T = " + single["published"]["gt_display"].get<std::string>() +
                " dB/K (" + FormatC("%+.2f", single["published"]["difference_db"].get<double>()) +
                " dB)\n";
            EXPECT_NE(details.find(line), std::string::npos) << details;
        }
        EXPECT_EQ(row["uncertainty"], single["uncertainty"]);
        EXPECT_NE(details.find(FormatC("\u00b1 %.2f dB, k = ",
                                       single["uncertainty"]["expanded_db"].get<double>())),
                  std::string::npos)
            << details;
    }
}

// The three readings have a plain mean of 10.1 / 3 = 3.367, not the 3.382 given as the rise, so
// the rise and its readings have to be handed on separately.
TEST_F(FrontEndsAgree, OneSetOfReadingsGivesOneFigure) {
    // Readings measured by an instrument: the rise its Use hands the form, and the arguments
    // measure prints for gt, and a campaign row with the same readings.
    const MeasuredRise rise = RiseAsShown(3.38235, {3.3, 3.7, 3.1});
    const Case& moon = kCases[3];
    CalculateOnTheForm(moon);
    // Replaces the case's typed 3.11 after the first calculation; the second Calculate then works
    // on the measured rise.
    view->UseMeasuredNoiseRise(rise.deltaDb, rise.readingsDb, "Simulated");
    Click(idc::kCalculate);
    ASSERT_TRUE(view->LastEvaluation().has_value());
    const Evaluation& form = *view->LastEvaluation();

    Case measured = moon;
    measured.delta = rise.deltaText.c_str();
    // What measure prints for gt: "--delta Y --delta-readings r1,r2,r3".
    const std::vector<std::string> printed = qlr::GtArguments(rise);
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[1], rise.deltaText);
    const std::string args = "gt " + GtArguments(measured) + " " + printed[2] + " " + printed[3];
    const Outcome gt = RunCli(args + " --json");
    ASSERT_EQ(gt.status, 0) << gt.err;
    const nlohmann::json single = nlohmann::json::parse(gt.out);

    const std::string input = BatchInput(measured);
    {
        // The readings beside the row, separated by ";" as in a delta cell.
        std::ifstream in(input);
        // The one-row file is read, closed and then written again under the same name with one
        // more column. The temporary stream closes at the end of its statement, so the file is
        // complete before batch opens it.
        std::string header, row;
        std::getline(in, header);
        std::getline(in, row);
        in.close();
        std::ofstream(input, std::ios::binary)
            << header << ",delta_readings\n"
            << row << ',' << rise.readingTexts[0] << ';' << rise.readingTexts[1] << ';'
            << rise.readingTexts[2] << '\n';
    }
    const Outcome batch = RunCli("batch '" + input + "' --format jsonl");
    std::filesystem::remove(input);
    ASSERT_EQ(batch.status, 0) << batch.out << batch.err;
    const nlohmann::json row = nlohmann::json::parse(batch.out);

    EXPECT_EQ(form.gt, single["gt"].get<float>());
    EXPECT_EQ(row["gt"], single["gt"]);
    EXPECT_EQ(row["uncertainty"], single["uncertainty"]);
    ASSERT_EQ(single["uncertainty"]["readings"].size(), 3u);
    EXPECT_EQ(form.judged.budget.expandedDb, single["uncertainty"]["expanded_db"].get<double>());
    EXPECT_EQ(form.judged.budget.k, single["uncertainty"]["k"].get<double>());

    // Typed as several readings, gt and batch agree on the figure of their mean rise.
    measured.delta = "3.3,3.7,3.1";
    const nlohmann::json typed =
        nlohmann::json::parse(RunCli("gt " + GtArguments(measured) + " --json").out);
    // The comma separates cells in the batch file, so the readings in a delta cell take semicolons
    // where the command line takes commas.
    measured.delta = "3.3;3.7;3.1";
    const std::string several = BatchInput(measured);
    const Outcome rows = RunCli("batch '" + several + "' --format jsonl");
    std::filesystem::remove(several);
    EXPECT_EQ(nlohmann::json::parse(rows.out)["gt"], typed["gt"]) << rows.err;
}

// Each row spoils one field of an otherwise good Moon setup, so the refusal can be traced to that
// field. An elevation of 0 is refused, whereas the 5 degrees in kCases still give a figure with
// warnings.
TEST_F(FrontEndsAgree, WhatHasNoFigureIsRefusedByEachInItsWords) {
    struct Refusal {
        const char* Case::*field;
        const char* text;
        const char* option;
        const char* form;
    };
    const Refusal refusals[] = {
        {&Case::size, "-13", "--size", msg::kSizeNotPositive},
        {&Case::frequency, "0", "--frequency", msg::kFrequencyNotPositive},
        {&Case::elevation, "0", "--elevation", msg::kElevationNotPositive},
        {&Case::moonFraction, "1.5", "--moon-fraction", msg::kMoonFractionOutside},
        {&Case::delta, "-1", "--delta", msg::kNoiseDeltaNotPositive},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.option);
        Case moon = kCases[3];
        // The pointer to member picks the field to overwrite: the first row turns size from "13"
        // into "-13". moon is a fresh copy in each round, so the changes do not add up.
        moon.*r.field = r.text;
        messages.Clear();
        CalculateOnTheForm(moon);
        const std::vector<std::string> shown = messages.Texts();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), r.form);

        const Outcome gt = RunCli("gt " + GtArguments(moon));
        EXPECT_EQ(gt.status, 2);
        EXPECT_NE(
            gt.err.find(std::string(r.option) + ": '" + r.text + "': the G/T is not defined for"),
            std::string::npos)
            << gt.err;
    }
}

} // namespace
} // namespace qlr::test_support
