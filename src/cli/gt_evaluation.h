#pragma once

// One G/T from option texts: converted and checked as the form checks, computed by the
// core, and judged (published model, warnings, uncertainty). "gt" prints one; "batch"
// computes one per row of a campaign file.

#include "flux/flux_file.h"
#include "flux_input.h"
#include "gt/evaluation.h"
#include "gt/test_setup.h"
#include "report/utc_stamp.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qlr::cli {

struct GtOptions;

struct EvaluationContext;

// The core's evaluation of the options, and where its flux came from.
struct GtEvaluation {
    GtEvaluation() = default;
    // Evaluates the options in place (an evaluation is large); throws as EvaluateGt does,
    // except as the context's wrongReadings says.
    GtEvaluation(const GtOptions& options, const EvaluationContext& context) {
        Evaluate(options, context);
    }
    // The same again in this one, in the memory of the last (a campaign's rows); false,
    // with nothing evaluated, when the readings' error went to the context's wrongReadings.
    bool Evaluate(const GtOptions& options, const EvaluationContext& context);

    bool fluxFromFile = false; // set while the evaluation below is built
    Evaluation evaluation;
};

// The last text of each numeric or named option with its value: the rows of a campaign
// repeat the same few texts (the defaults above all), each then read once.
struct ReadOptionTexts {
    struct Entry {
        std::string text;
        double value = 0.0;
        bool valid = false;
        bool fixed = false; // the text stays what it is (a campaign without its column)
    };
    enum Option {
        kAntenna,
        kSize,
        kElevation,
        kFrequency,
        kMoonFraction,
        kBfPrime,
        kBfCass,
        kYear,
        kStation,
        kCount
    };
    std::array<Entry, kCount> entries;
    // The six flux values of --flux, with their texts.
    std::string fluxList;
    std::array<std::int32_t, kFluxCount> fluxValues{};
    std::array<std::string, kFluxCount> fluxTexts;
    bool fluxValid = false;
};

struct EvaluationContext {
    // Texts read before, when many options are evaluated in turn (else each is read).
    ReadOptionTexts* readTexts = nullptr;
    // A flux file read once for many rows, used when the options name no flux.
    const FluxInput* sharedFluxFile = nullptr;
    // The test's time: the flux's day and age (default: now).
    std::optional<std::int64_t> testTimeUtc;
    std::optional<double> fluxUncertaintyPercent; // else the source's default
    // Called at the moment the form shows its low-elevation warning (before the flux
    // checks), so that the order of messages is the form's.
    std::function<void()> onLowElevation;
    // When set, a --delta that is no number is said here instead of thrown, and nothing
    // is evaluated: a campaign may have many such rows, and an exception costs as much
    // as a few rows.
    std::string* wrongReadings = nullptr;
};

// Throws UsageError (bad input, with the words "gt" prints) or FileError.
GtEvaluation EvaluateGt(const GtOptions& options, const EvaluationContext& context);

// The readings of --delta: one number, or several separated by commas.
std::vector<float> ParseReadings(const std::string& text);

// The form's checks of the report fields, converted into the setup.
void ReadReportOptions(const GtOptions& options, TestSetup& setup);

std::int64_t UtcNowSeconds();
// The UTC stamp of this moment: the Cas-A year and the entries' UTC lines.
UtcStamp UtcNow();
// The stamp of a given time (a test's, a row's).
UtcStamp UtcAt(std::int64_t utcSeconds);

// Appends a test entry to the report file, creating it with its header when it does not
// exist yet; FileError when it cannot.
// With the test's record beside it (file + ".jsonl"), written and undone together.
void AppendEntryToReport(const std::string& file, const std::string& entry,
                         const Evaluation& evaluation, const std::string& utc);

// The source's name on the command line ("sun") and in reports ("SUN").
const char* SourceOption(std::int32_t source);
const char* SourceLabel(std::int32_t source);

} // namespace qlr::cli
