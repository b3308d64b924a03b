/*
 * Feeds complete inputs to the evaluation and checks the figure, the refusals and everything that
 * is judged beside the figure: uncertainty, warnings, published models, flux age, gases and
 * conformity. Input builds a valid case, a test changes the fields it is about, and Evaluate
 * returns either an error or a G/T with its judgements. Expected values come from calling the
 * source's own computation directly or from a formula written out in the test. A theme running
 * through the tests is that added information, such as sky data, measured air or a required
 * figure, changes the judgements but not the G/T itself.
 */
#include "air/gases.h"
#include "gt/evaluation.h"
#include "gt/g_over_t.h"
#include "gt/messages.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

namespace qlr {
namespace {

// Ordered by frequency, beginning with 1415, 2695, 2800 and 4995 MHz. Tests that blank or replace
// a value rely on these positions.
constexpr std::array<std::int32_t, kFluxCount> kFlux = {100, 120, 125, 150, 250, 550};

// The flux values are filled in for every source, though only the Sun uses them. The list of
// several readings stays empty, so the single noise delta of the setup counts.
EvaluationInput Input(std::int32_t source, float delta) {
    EvaluationInput input;
    input.setup.m_source = source;
    input.setup.m_noiseDelta = delta;
    input.fluxSfu = kFlux;
    input.year = 2026;
    return input;
}

TEST(Evaluate, OneReadingIsTheComputationItself) {
    struct Row {
        std::int32_t source;
        float delta;
        float expected; // the computation of the source, called directly
    };
    // The Moon and Cas-A setups are copies of the solar one, so that the three differ in nothing
    // but source and noise delta.
    TestSetup sun;
    sun.m_noiseDelta = 19.01f;
    TestSetup moon = sun;
    moon.m_source = kSourceMoon;
    moon.m_noiseDelta = 1.0f;
    TestSetup cass = sun;
    cass.m_source = kSourceCassA;
    cass.m_noiseDelta = 0.44f;
    const Row rows[] = {
        {kSourceSolar, 19.01f, ComputeSolarGt(sun, 1, 100, 120).gt},
        {kSourceMoon, 1.0f, ComputeLunarGt(moon).gt},
        {kSourceCassA, 0.44f, ComputeCassAGt(cass, 2026).gt},
    };
    for (const Row& row : rows) {
        const Evaluation e = Evaluate(Input(row.source, row.delta));
        ASSERT_TRUE(e.Ok()) << row.source;
        EXPECT_EQ(e.gt, row.expected) << row.source;
        EXPECT_EQ(e.result.gt, row.expected);
        EXPECT_EQ(e.judged.budget.readings, std::vector<float>{row.expected});
        // The Moon and Cas-A have a published model to compare with; the Sun has none. Likewise
        // the flux interval is 0 for sources that use no flux.
        EXPECT_EQ(e.judged.published.has_value(), row.source != kSourceSolar);
        EXPECT_EQ(e.fluxInterval, row.source == kSourceSolar ? 1 : 0);
    }
    const Evaluation e = Evaluate(Input(kSourceSolar, 19.01f));
    EXPECT_EQ(e.fluxLowSfu, 100);
    EXPECT_EQ(e.fluxHighSfu, 120);
    // This number is exactly representable as a float, so the comparison needs no tolerance.
    EXPECT_EQ(e.gt, 22.224609375f);
}

// A campaign evaluates row after row in one evaluation: each is as if evaluated alone,
// whatever the one before left (several readings, warnings, a published model).
TEST(Evaluate, AClearedEvaluationIsAsNew) {
    EvaluationInput moon = Input(kSourceMoon, 0.3f);
    moon.noiseDeltasDb = {0.3f, 0.35f, 0.4f};
    moon.setup.m_elevation = 5;
    EvaluationInput bad = Input(kSourceCassA, 0.0f);
    // The order matters: the refused row follows two good ones, and the Moon case with three
    // readings and a low elevation comes first and last, so leftovers would show in the rows after
    // it.
    const EvaluationInput rows[] = {moon, Input(kSourceSolar, 19.01f), bad,
                                    Input(kSourceCassA, 0.6f), moon};
    Evaluation reused;
    for (const EvaluationInput& row : rows) {
        const Evaluation alone = Evaluate(row);
        // This form of Evaluate works in place on the input stored in the object, so the object is
        // cleared first and given its input second.
        reused.Clear();
        reused.input = row;
        Evaluate(reused);
        EXPECT_EQ(reused.error, alone.error);
        EXPECT_EQ(reused.gt, alone.gt);
        EXPECT_EQ(reused.input.noiseDeltasDb, alone.input.noiseDeltasDb);
        EXPECT_EQ(reused.result.steps.size(), alone.result.steps.size());
        EXPECT_EQ(reused.fluxInterval, alone.fluxInterval);
        EXPECT_EQ(reused.lowElevation, alone.lowElevation);
        EXPECT_EQ(reused.judged.warnings, alone.judged.warnings);
        EXPECT_EQ(reused.judged.budget.readings, alone.judged.budget.readings);
        EXPECT_EQ(reused.judged.budget.expandedDb, alone.judged.budget.expandedDb);
        // Stops the test on a mismatch. Past this point both models are there or both are absent,
        // so testing one is enough before reading both.
        ASSERT_EQ(reused.judged.published.has_value(), alone.judged.published.has_value());
        if (alone.judged.published) {
            EXPECT_EQ(reused.judged.published->gt, alone.judged.published->gt);
        }
    }
}

TEST(Evaluate, SeveralReadingsAreOneRiseMeanInLinearPower) {
    // 10 log10 of the mean of 10^(d/10): 1.1792873 dB, where the plain mean is 1.1667.
    EvaluationInput input = Input(kSourceCassA, 1.1f);
    // As power ratios the readings are 1.2882, 1.4454 and 1.2023. Their mean is 1.3120, which is
    // 1.1793 dB.
    input.noiseDeltasDb = {1.1f, 1.6f, 0.8f};
    const Evaluation e = Evaluate(input);
    ASSERT_TRUE(e.Ok());
    // The evaluation changes its own copy of the input. The caller's input keeps the delta it was
    // given, 1.1.
    EXPECT_NEAR(e.input.setup.m_noiseDelta, 1.1792873, 1e-6) << "the entry holds the mean rise";

    EvaluationInput one = Input(kSourceCassA, e.input.setup.m_noiseDelta);
    const Evaluation single = Evaluate(one);
    EXPECT_EQ(e.gt, single.gt) << "the figure is that of the mean rise";
    EXPECT_EQ(e.result.gt, e.gt);
    ASSERT_TRUE(e.judged.published && single.judged.published);
    EXPECT_EQ(e.judged.published->gt, single.judged.published->gt);

    std::vector<float> each;
    for (const float delta : input.noiseDeltasDb) {
        TestSetup reading = input.setup;
        reading.m_noiseDelta = delta;
        each.push_back(ComputeCassAGt(reading, 2026).gt);
    }
    EXPECT_EQ(e.judged.budget.readings, each) << "type A from the readings' own figures";
    // The logarithm of Y - 1 is concave in the power ratio Y, so averaging the figures gives less
    // than the figure of the averaged rise.
    EXPECT_GT(e.gt, static_cast<float>(std::accumulate(each.begin(), each.end(), 0.0) / 3))
        << "the mean of the readings' figures is biased low at small rises";
    // Compared exactly: a single reading must come back bit for bit, which a trip to linear power
    // and back might not give.
    EXPECT_EQ(MeanRise({2.5f}), 2.5f) << "one reading stands as typed";
}

TEST(Evaluate, RefusesWhatHasNoG_T) {
    struct Row {
        const char* what;
        EvaluationInput input;
        EvaluationError error;
    };
    std::vector<Row> rows;
    rows.push_back(
        {"noise delta 0", Input(kSourceCassA, 0.0f), EvaluationError::kNoiseDeltaNotPositive});
    rows.push_back(
        {"NaN noise delta", Input(kSourceMoon, NAN), EvaluationError::kNoiseDeltaNotPositive});
    {
        EvaluationInput several = Input(kSourceMoon, 1.0f);
        // The ratios 1.0715 and 0.8913 average to 0.9814, or -0.08 dB. The valid 1.0 in the setup
        // does not help, because the list of readings replaces it.
        several.noiseDeltasDb = {0.3f, -0.5f};
        rows.push_back({"several readings whose mean is below 0", several,
                        EvaluationError::kNoiseDeltaNotPositive});
    }
    {
        EvaluationInput missing = Input(kSourceSolar, 19.0f);
        // Zero means no value. At the default frequency the pair is 1415 and 2695 MHz, so index 1
        // is needed.
        missing.fluxSfu[1] = 0;
        rows.push_back({"a missing flux value", missing, EvaluationError::kMissingFlux});
    }
    {
        EvaluationInput moon = Input(kSourceMoon, 3.11f);
        moon.setup.m_frequency = 84000;
        moon.setup.m_moonFraction = 0.93f;
        rows.push_back({"a negative Moon temperature model", moon, EvaluationError::kNotFinite});
    }
    {
        EvaluationInput sun = Input(kSourceSolar, 19.0f);
        sun.setup.m_frequency = 3250;
        // Being nonzero, the -125 is not taken as missing. It belongs to the pair used at 3250 MHz
        // and makes the result not finite.
        sun.fluxSfu = {50, 120, -125, 150, 250, 550};
        rows.push_back({"a negative flux value", sun, EvaluationError::kNotFinite});
    }
    // The power ratio 10^(1e37) overflows a double to infinity, although the rise itself is a
    // valid positive float.
    rows.push_back({"a rise of 1e38 dB", Input(kSourceSolar, 1e38f), EvaluationError::kNotFinite});
    {
        EvaluationInput tiny = Input(kSourceMoon, 1.0f);
        // The smallest positive float. It passes the check that the size is above zero, so the
        // result has to be checked too.
        tiny.setup.m_antennaSize = 1e-45f;
        rows.push_back({"an antenna of 1e-45 m", tiny, EvaluationError::kNotFinite});
    }
    // The noise delta of 2 dB is valid for each source, so the field altered by the callback is
    // the one reason for the refusal.
    const auto changed = [](std::int32_t source, auto change) {
        EvaluationInput input = Input(source, 2.0f);
        change(input.setup);
        return input;
    };
    rows.push_back({"an antenna of -13 m",
                    changed(kSourceMoon, [](TestSetup& s) { s.m_antennaSize = -13.0f; }),
                    EvaluationError::kSizeNotPositive});
    rows.push_back({"a frequency of 0 MHz",
                    changed(kSourceCassA, [](TestSetup& s) { s.m_frequency = 0; }),
                    EvaluationError::kFrequencyNotPositive});
    rows.push_back({"the Sun at 0 degrees",
                    changed(kSourceSolar, [](TestSetup& s) { s.m_elevation = 0; }),
                    EvaluationError::kElevationNotPositive});
    rows.push_back({"a Moon fraction of 1.5",
                    changed(kSourceMoon, [](TestSetup& s) { s.m_moonFraction = 1.5f; }),
                    EvaluationError::kMoonFractionOutside});
    // NaN compares false with everything, so a test for being below 0 or above 1 would let it
    // through; it has to be refused as outside the range.
    rows.push_back({"a Moon fraction of NaN",
                    changed(kSourceMoon, [](TestSetup& s) { s.m_moonFraction = NAN; }),
                    EvaluationError::kMoonFractionOutside});
    for (const Row& row : rows) {
        const Evaluation e = Evaluate(row.input);
        EXPECT_EQ(e.error, row.error) << row.what;
        // A refused input is not judged, so no warnings may come with the error.
        EXPECT_TRUE(e.judged.warnings.empty()) << row.what;
    }
    EvaluationInput missing = Input(kSourceSolar, 19.0f);
    missing.setup.m_frequency = 4000;
    // A decoy: at 4000 MHz the pair is at indexes 2 and 3, so the gap at index 4 must not be the
    // one reported.
    missing.fluxSfu[4] = 0;
    missing.fluxSfu[3] = 0;
    const Evaluation e = Evaluate(missing);
    EXPECT_EQ(e.fluxInterval, 3) << "the pair is known even when a value is missing";
    EXPECT_EQ(e.missingFluxMHz, 4995);
}

TEST(Evaluate, LowElevationIsTheFirstWarning) {
    for (const auto& [elevation, low] : {std::pair{10, true}, {11, false}, {5, true}}) {
        EvaluationInput input = Input(kSourceMoon, 2.0f);
        input.setup.m_elevation = elevation;
        input.setup.m_frequency = 20000;
        const Evaluation e = Evaluate(input);
        ASSERT_TRUE(e.Ok()) << elevation;
        EXPECT_EQ(e.lowElevation, low) << elevation;
        // The aperture correction is large at 20 GHz, the gases more than the fixed loss.
        ASSERT_FALSE(e.judged.warnings.empty()) << elevation;
        // Three warnings come with 20 GHz in any case; a low elevation adds a fourth and puts it
        // in front. The limit of 10 degrees is itself still low.
        EXPECT_EQ(e.judged.warnings[0] == msg::kLowElevation, low) << elevation;
        EXPECT_EQ(e.judged.warnings.size(), low ? 4u : 3u) << elevation;
    }
}

TEST(Evaluate, MeasuredReadingsFeedOnlyTheUncertainty) {
    EvaluationInput input = Input(kSourceMoon, 3.5f);
    const Evaluation alone = Evaluate(input);
    // The mean rise of 3 and 4 dB is 3.53 dB, not the typed 3.5, so a figure taken from these
    // readings by mistake would differ from the one computed alone.
    input.uncertaintyDeltasDb = {3.0f, 4.0f};
    const Evaluation e = Evaluate(input);
    ASSERT_TRUE(e.Ok());
    EXPECT_EQ(e.gt, alone.gt) << "the figure is the typed delta's";
    ASSERT_EQ(e.judged.budget.readings.size(), 2u);
    TestSetup three = input.setup;
    three.m_noiseDelta = 3.0f;
    EXPECT_EQ(e.judged.budget.readings[0], ComputeLunarGt(three).gt);
    EXPECT_GT(e.judged.budget.typeADb, 0.1);
    // A single reading has no spread, so its type A term is exactly 0.
    EXPECT_EQ(alone.judged.budget.typeADb, 0.0);
}

// Type A carried from the linear rise (GUM 5.1.2), not the spread of the readings' own G/Ts,
// which blows up as a reading nears 0 dB. For a G/T of the form 10 log10(Y - 1) + c the
// propagated term is 10/ln10 s(Y) / (sqrt(n) (Y - 1)) at the mean Y.
TEST(Evaluate, WeakRisesTypeAFromTheLinearRise) {
    const auto linear = [](float db) { return std::pow(10.0, db / 10.0); };
    // The second set holds a reading of -0.2 dB, a ratio of 0.955. It has no G/T of its own, but
    // the mean of the set is above 1, so the set can be evaluated.
    const struct {
        std::vector<float> readings;
    } rows[] = {{{0.05f, 1.0f, 1.95f}}, {{-0.2f, 0.4f, 0.9f}}, {{2.9f, 3.0f, 3.2f, 3.1f}}};
    for (const auto& row : rows) {
        EvaluationInput input = Input(kSourceCassA, 1.0f);
        input.noiseDeltasDb = row.readings;
        const Evaluation e = Evaluate(input);
        ASSERT_TRUE(e.Ok()) << row.readings.front() << ": a reading at or below 0 dB is kept";
        const double n = static_cast<double>(row.readings.size());
        double mean = 0;
        for (const float r : row.readings) {
            mean += linear(r) / n;
        }
        double squares = 0;
        for (const float r : row.readings) {
            // Summed around the mean ratio and later divided by n - 1, as for the standard
            // deviation of a sample.
            squares += (linear(r) - mean) * (linear(r) - mean);
        }
        const double expected =
            10 / std::log(10.0) * std::sqrt(squares / (n - 1)) / std::sqrt(n) / (mean - 1);
        // The tolerance is relative, 0.2 percent, because the expected terms differ widely between
        // the weak sets and the set near 3 dB.
        EXPECT_NEAR(e.judged.budget.typeADb, expected, 2e-3 * expected) << row.readings.front();
        EXPECT_TRUE(std::isfinite(e.judged.budget.nuEff));
        EXPECT_EQ(e.judged.budget.typeAReadings, static_cast<int>(n));
    }
    // The example of a weak set: about 2.5 dB, where the readings' G/Ts gave 5.16.
    EvaluationInput weak = Input(kSourceCassA, 1.0f);
    // The ratios 1.0116, 1.2589 and 1.5668 have mean 1.2791 and standard deviation 0.2781. Then
    // 4.343 * 0.2781 / (1.732 * 0.2791) is 2.50 dB.
    weak.noiseDeltasDb = {0.05f, 1.0f, 1.95f};
    EXPECT_NEAR(Evaluate(weak).judged.budget.typeADb, 2.5, 0.05);
}

TEST(Evaluate, TheWeakestReadingIsWarnedAbout) {
    EvaluationInput input = Input(kSourceCassA, 1.0f);
    // The mean rise of this set is about 0.81 dB, above the limit of 0.5, so the warning can come
    // only from the weakest reading, which is neither first nor last.
    input.noiseDeltasDb = {1.0f, 0.3f, 1.1f};
    const Evaluation e = Evaluate(input);
    ASSERT_TRUE(e.Ok());
    ASSERT_FALSE(e.judged.warnings.empty());
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // warning begins with these words.
    EXPECT_EQ(e.judged.warnings[0].rfind("The noise rise of 0.3 dB is below 0.5 dB", 0), 0u)
        << e.judged.warnings[0];
}

// Warnings that contain the given words.
std::size_t Count(const Evaluation& e, const char* words) {
    // Counts warnings, not occurrences: a warning that holds the words twice counts once.
    return static_cast<std::size_t>(
        std::count_if(e.judged.warnings.begin(), e.judged.warnings.end(),
                      [&](const std::string& w) { return w.find(words) != std::string::npos; }));
}

// An observation without 2800 MHz (every observatory but Penticton): the G/T at 3000 MHz is
// that of the power law through its 2695 and 4995 MHz values.
TEST(Evaluate, AnObservationWithoutTheIntervalsValueUsesItsNearestOnEachSide) {
    EvaluationInput input = Input(kSourceSolar, 5.0f);
    input.setup.m_frequency = 3000;
    // The 0 at index 2 is the missing 2800 MHz value. Its neighbours at indexes 1 and 3, 156 and
    // 150, take over as the pair.
    input.fluxSfu = {89, 156, 0, 150, 301, 633};
    input.fluxSource = FluxSource{
        "solar-radio-data", "", std::nullopt, 20438, kStationSanVito, 20438 * 86400 + 12 * 3600};
    const Evaluation e = Evaluate(input);
    ASSERT_TRUE(e.Ok());
    EXPECT_EQ(e.fluxInterval, 2);
    EXPECT_EQ(e.fluxPair.lowMHz, 2695);
    EXPECT_EQ(e.fluxPair.highMHz, 4995);
    EXPECT_EQ(e.fluxLowSfu, 156);
    EXPECT_EQ(e.fluxHighSfu, 150);
    // The flux at 3000 MHz on the power law through both points, written out here.
    const double expected =
        150.0 * std::pow(150.0 / 156.0, std::log10(3000.0 / 4995.0) / std::log10(4995.0 / 2695.0));
    EXPECT_NEAR(e.result.solarFluxSfu, expected, 1e-9);
    // Otherwise the same computation as every pair's.
    TestSetup setup = input.setup;
    EXPECT_EQ(e.gt, ComputeSolarGt(setup, FluxInterval{1, 3, 2695, 4995}, 156, 150).gt);
    // The stored state keeps both indexes, because 1 and 3 are not neighbours and the interval
    // number alone would not tell which pair was used.
    EXPECT_EQ(StoredState(e).m_fluxPairIndex, (std::array<std::int32_t, 2>{1, 3}));

    // Typed values (no observation) keep the rule that the interval's pair is needed.
    input.fluxSource.reset();
    const Evaluation typed = Evaluate(input);
    EXPECT_EQ(typed.error, EvaluationError::kMissingFlux);
    EXPECT_EQ(typed.missingFluxMHz, 2800);
}

TEST(Evaluate, TheFluxIsAgedFromItsObservation) {
    constexpr std::int64_t kObserved = 1'800'000'000;
    const struct {
        std::int64_t testTime;
        double ageHours;
        const char* warning; // nullptr: none
    } rows[] = {
        {kObserved + 2 * 3600, 2.0, nullptr},
        {kObserved + 24 * 3600, 24.0, nullptr},
        {kObserved + 30 * 3600, 30.0, "observed 30.0 hours before the test"},
        {kObserved - 25 * 3600, -25.0, "observed 25.0 hours after the test"},
    };
    for (const auto& row : rows) {
        EvaluationInput input = Input(kSourceSolar, 19.01f);
        input.testTimeUtc = row.testTime;
        // An issue time long after the observation: the age is the observation's.
        input.fluxFileTime = "0245 UTC 16 Dec 2026";
        // The issue time lies 100 hours after the observation. An age counted from it would be -98
        // hours in the first row instead of 2.
        input.fluxSource =
            FluxSource{"solar-radio-data", "0245 UTC 16 Dec 2026", kObserved + 100 * 3600,
                       kObserved / 86400,  kStationSanVito,        kObserved};
        const Evaluation e = Evaluate(input);
        ASSERT_TRUE(e.Ok());
        ASSERT_TRUE(e.fluxAgeHours);
        EXPECT_DOUBLE_EQ(*e.fluxAgeHours, row.ageHours);
        // Also checks that no other warning speaks of hours, such as one about the issue time of
        // the file.
        EXPECT_EQ(Count(e, "hours"), row.warning ? 1u : 0u) << row.testTime;
        if (row.warning) {
            EXPECT_EQ(Count(e, row.warning), 1u) << e.judged.warnings.front();
        }
    }
}

TEST(Evaluate, AnOldCurrentIndicesFileIsWarnedAboutTypedFluxIsNot) {
    constexpr std::int64_t kIssued = 1766183640; // 2025 Dec 19 2234 UTC
    EvaluationInput input = Input(kSourceSolar, 19.01f);
    input.testTimeUtc = kIssued + 36 * 3600;
    input.fluxFileTime = " 2025 Dec 19 2234 UTC";
    // This source has an issue time but no observation time, so the warning speaks of when the
    // file was issued.
    input.fluxSource = FluxSource{"current-indices", "2025 Dec 19 2234 UTC", kIssued};
    EXPECT_EQ(Count(Evaluate(input),
                    "The NOAA flux file was issued 36.0 hours before the test (more than 24 "
                    "hours)."),
              1u);
    input.testTimeUtc = kIssued + 23 * 3600;
    EXPECT_EQ(Count(Evaluate(input), "was issued"), 0u);
    // The flux typed over the file's: no file, no issue time.
    input.testTimeUtc = kIssued + 36 * 3600;
    // The flux source with its issue time is still set. The emptied file time is what marks the
    // flux as typed and silences the warning.
    input.fluxFileTime.clear();
    EXPECT_EQ(Count(Evaluate(input), "was issued"), 0u);
}

TEST(Evaluate, ObservatoriesThatDisagreeAreWarnedAbout) {
    const struct {
        std::int32_t sagHill1415;
        std::int32_t sagHill2695;
        bool warned;
    } rows[] = {{100, 120, false}, {109, 131, false}, {115, 140, true}, {0, 140, false}};
    for (const auto& row : rows) {
        EvaluationInput input = Input(kSourceSolar, 19.01f);
        input.observatories = {{kStationLearmonth, kFlux},
                               {kStationSagHill, {row.sagHill1415, row.sagHill2695, 0, 0, 0, 0}}};
        const Evaluation e = Evaluate(input);
        ASSERT_TRUE(e.Ok());
        // Only observatories with both values of the interval take part.
        ASSERT_EQ(e.observatoryFlux.size(), row.sagHill1415 > 0 ? 2u : 1u);
        EXPECT_DOUBLE_EQ(e.observatoryFlux[0].fluxSfu,
                         InterpolateSolarFlux(2250, 1415, 2695, 100, 120));
        EXPECT_EQ(Count(e, "observatories disagree"), row.warned ? 1u : 0u) << row.sagHill1415;
    }
}

TEST(Evaluate, ARequiredFigureIsDecidedWithTheExpandedUncertainty) {
    EvaluationInput input = Input(kSourceMoon, 2.0f);
    const Evaluation plain = Evaluate(input);
    ASSERT_TRUE(plain.Ok());
    // Without a required figure there is no decision to report.
    EXPECT_FALSE(plain.conformity);
    const double gt = plain.gt;
    const double u = plain.judged.budget.expandedDb;
    // A requirement is met only when it is at or below the figure less its expanded uncertainty U,
    // and not met when it is above the figure plus U. Between the two nothing is decided. The
    // steps of 0.01 dB probe each side of both limits.
    const std::pair<double, Decision> cases[] = {
        {gt - u - 0.01, Decision::kMeets},       {gt - u, Decision::kMeets},
        {gt - u + 0.01, Decision::kNotDecided},  {gt + u - 0.01, Decision::kNotDecided},
        {gt + u + 0.01, Decision::kDoesNotMeet},
    };
    for (const auto& [required, decision] : cases) {
        input.requiredGt = required;
        const Evaluation e = Evaluate(input);
        ASSERT_TRUE(e.conformity);
        EXPECT_EQ(e.conformity->decision, decision) << required - gt;
        EXPECT_EQ(e.gt, plain.gt) << "the figure itself never moves";
    }
    EXPECT_STREQ(DecisionWords(Decision::kDoesNotMeet), "does not meet");
}

TEST(Evaluate, TheGasesOfTheAirJudgeTheFigureBesideIt) {
    EvaluationInput input = Input(kSourceMoon, 2.0f);
    input.setup.m_frequency = 20000;
    input.setup.m_elevation = 10;
    const Evaluation e = Evaluate(input);
    ASSERT_TRUE(e.Ok() && e.gases);
    const GasJudgement& g = *e.gases;
    // The standard atmosphere at sea level; the path's loss in place of the fixed one.
    EXPECT_DOUBLE_EQ(g.pressureHpa, 1013.25);
    EXPECT_NEAR(g.temperatureC, 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.waterVapourGm3, 7.5);
    // The temperature goes in as kelvin: 288.15 K is the 15 degrees C expected above. The
    // frequency is in GHz here, while the setup holds MHz.
    const air::SlantPath path = air::GasAttenuation(20.0, 10.0, 1013.25, 288.15, 7.5);
    EXPECT_DOUBLE_EQ(g.slantDb, path.slantDb);
    // The fixed loss is 0.032 dB at the zenith, divided by the sine of the elevation: 0.184 dB at
    // 10 degrees.
    EXPECT_NEAR(g.fixedLossDb, 0.032 / std::sin(10 * 3.14159265358979 / 180), 1e-4);
    // The fixed loss is taken out of the unrounded figure and the computed loss is put in its
    // place, so the path is not counted twice.
    EXPECT_NEAR(g.gt, e.result.gtExact - g.fixedLossDb + g.slantDb, 1e-5);
    EXPECT_GT(g.differenceDb, 1.0) << "20 GHz at 10 degrees: far more than the fixed loss";
    EXPECT_EQ(Count(e, "The gases of ITU-R P.676 give a G/T"), 1u);

    // Measured air wins; a high site has thinner air; dry low frequencies say nothing.
    input.air.waterVapourGm3 = 15.0;
    EXPECT_GT(Evaluate(input).gases->differenceDb, g.differenceDb + 0.5) << "humid air";
    // The humid air has to go first, or it would still weigh in the comparison of the high site
    // with sea level.
    input.air = {};
    input.site = TestSite{"", 0, 0, 3000};
    EXPECT_LT(Evaluate(input).gases->pressureHpa, 750.0);
    EXPECT_LT(Evaluate(input).gases->differenceDb, g.differenceDb);
    input.site.reset();
    input.setup.m_frequency = 2250;
    input.setup.m_elevation = 35;
    const Evaluation low = Evaluate(input);
    ASSERT_TRUE(low.gases);
    EXPECT_LT(std::fabs(low.gases->differenceDb), 0.2);
    EXPECT_EQ(Count(low, "The gases"), 0u);

    // Cas-A's formula carries no loss: the gases' whole path is the difference; at 0
    // degrees there is no path.
    EvaluationInput cassA = Input(kSourceCassA, 1.0f);
    const Evaluation withPath = Evaluate(cassA);
    ASSERT_TRUE(withPath.gases);
    EXPECT_EQ(withPath.gases->fixedLossDb, 0.0);
    EXPECT_NEAR(withPath.gases->differenceDb, withPath.gases->slantDb, 1e-5);
    // Cas-A is still evaluated at a typed 0 degrees, while the Sun is refused there. Only the gas
    // judgement drops out, as its path loss divides by the sine of the elevation.
    cassA.setup.m_elevation = 0;
    EXPECT_FALSE(Evaluate(cassA).gases);
}

// Saturation by the Magnus formula (WMO tables: 23.37 hPa at 20 C, 6.11 at 0 C), and the
// refusal only for water vapour that was given.
TEST(Evaluate, WaterVapourAboveSaturationIsRefused) {
    // Vapour pressure in hPa times 216.7 over the temperature in kelvin gives g/m3: 23.37 hPa at
    // 293.15 K is 17.28. That is why 17.0 passes below and 17.5 is refused.
    EXPECT_NEAR(SaturationWaterVapourGm3(20.0), 23.37 * 216.7 / 293.15, 0.05);
    EXPECT_NEAR(SaturationWaterVapourGm3(0.0), 6.11 * 216.7 / 273.15, 0.01);
    SurfaceAirInput air;
    air.temperatureC = 20.0;
    EXPECT_FALSE(SaturationProblem(air)) << "none given";
    air.waterVapourGm3 = 17.0;
    EXPECT_FALSE(SaturationProblem(air));
    air.waterVapourGm3 = 17.5;
    EXPECT_EQ(SaturationProblem(air), "above saturation at 20.0 C (17.2 g/m3)");
    air.temperatureC.reset(); // measured humidity, standard temperature: not refused
    EXPECT_FALSE(SaturationProblem(air));
}

// The sky's elevation, not its whole degree, when the sky gave it: the slant path of
// Annex 2 is the zenith attenuation over sin(el) above 5 degrees, so the loss at 5.59
// degrees is the loss at 5 times sin 5 / sin 5.59 (the equivalent heights do not depend on
// the elevation). A typed elevation keeps its degree.
TEST(Evaluate, TheGasesTakeTheSkysOwnElevation) {
    constexpr double kRad = 3.14159265358979323846 / 180;
    EvaluationInput input = Input(kSourceMoon, 2.0f);
    input.setup.m_frequency = 20000;
    input.setup.m_elevation = 5;
    const Evaluation typed = Evaluate(input);
    SkyFigures sky;
    sky.elevationDeg = 5.427;
    // Differs from the geometric 5.427 so that the test can tell which one is used: the wave
    // follows the refracted path.
    sky.elevationRefractedDeg = 5.589;
    // Names the entries that the sky filled in. Without "elevation" in the list the typed degree
    // counts, even though the sky figures are there.
    sky.computed = {"elevation"};
    input.sky = sky;
    const Evaluation fromSky = Evaluate(input);
    ASSERT_TRUE(typed.gases && fromSky.gases);
    EXPECT_EQ(typed.gases->elevationDeg, 5.0);
    EXPECT_EQ(fromSky.gases->elevationDeg, 5.589);
    // The ratio of the sines is 0.895, so the loss falls by about a tenth. The difference of more
    // than 0.3 dB asked for below means a typed loss of about 2.9 dB or more.
    EXPECT_NEAR(fromSky.gases->slantDb,
                typed.gases->slantDb * std::sin(5 * kRad) / std::sin(5.589 * kRad), 1e-9);
    EXPECT_GT(typed.gases->slantDb - fromSky.gases->slantDb, 0.3);
    EXPECT_EQ(fromSky.gases->fixedLossDb, typed.gases->fixedLossDb) << "the form's figure";
    input.sky->computed.clear(); // typed over the sky's
    EXPECT_EQ(Evaluate(input).gases->slantDb, typed.gases->slantDb);
}

TEST(Evaluate, ASourceBelowOneDegreeHasNoG_T) {
    const struct {
        std::int32_t source;
        double elevation;
        const char* shown; // nullptr: computed
    } rows[] = {
        {kSourceCassA, -15.2, "-15.20"}, {kSourceSolar, 0.4, "0.40"}, {kSourceMoon, 0.996, "0.99"},
        {kSourceCassA, 0.0, "0.00"},     {kSourceMoon, 1.0, nullptr}, {kSourceSolar, 35.0, nullptr},
    };
    for (const auto& row : rows) {
        EvaluationInput input = Input(row.source, row.source == kSourceSolar ? 19.01f : 1.0f);
        // The list of computed entries is left empty, yet the horizon check goes by the sky. That
        // differs from the gases, which then keep to the typed degree.
        input.setup.m_elevation = 35; // as typed: the sky decides
        SkyFigures sky;
        sky.elevationDeg = row.elevation;
        input.sky = sky;
        const Evaluation e = Evaluate(input);
        EXPECT_EQ(e.error, row.shown ? EvaluationError::kBelowHorizon : EvaluationError::kNone)
            << row.elevation;
        if (row.shown) {
            EXPECT_EQ(BelowHorizonMessage(row.elevation),
                      "The source stands at " + std::string(row.shown) +
                          " degrees at the test's time, below 1 degree: no G/T is measured "
                          "there.");
        }
    }
}

TEST(Evaluate, TheSkyWarnsAndGivesTheMoonsDiameterOnTheDay) {
    const struct {
        std::int32_t source;
        double elevation;
        double sunSeparation;
        const char* warning; // nullptr: no sky warning
    } rows[] = {
        {kSourceMoon, 30.0, 90.0, nullptr},
        {kSourceMoon, 4.2, 90.0, "stands 4.2 degrees above the horizon"},
        {kSourceCassA, 1.0, 90.0, "stands 1.0 degrees above the horizon"},
        {kSourceMoon, 30.0, 3.5, "The Sun is 3.5 degrees from the Moon"},
        {kSourceCassA, 30.0, 4.9, "The Sun is 4.9 degrees from Cas A"},
        {kSourceSolar, 30.0, 0.0, nullptr}, // the Sun is not warned about itself
    };
    for (const auto& row : rows) {
        EvaluationInput input = Input(row.source, row.source == kSourceSolar ? 19.01f : 1.0f);
        SkyFigures sky;
        sky.elevationDeg = row.elevation;
        sky.sunSeparationDeg = row.sunSeparation;
        sky.moonDiameterDeg = 0.553;
        input.sky = sky;
        const Evaluation e = Evaluate(input);
        ASSERT_TRUE(e.Ok());
        // Both kinds are added up, so a row expecting one warning also proves that the other kind
        // stayed silent.
        const std::size_t skyWarnings = Count(e, "horizon") + Count(e, "The Sun is");
        EXPECT_EQ(skyWarnings, row.warning ? 1u : 0u) << row.elevation;
        if (row.warning) {
            EXPECT_EQ(Count(e, row.warning), 1u) << e.judged.warnings.back();
        }
    }
    // Perigee and apogee under a beam of 0.72 degrees: the nearer, wider Moon gives a lower
    // figure, the farther one a higher; the classic figure stays what it was.
    EvaluationInput moon = Input(kSourceMoon, 1.0f);
    // Taken before any sky is set, as the reference for the three diameters below.
    const float classic = Evaluate(moon).gt;
    for (const double diameter : {0.5548, 0.4900, 0.5530}) {
        SkyFigures sky;
        sky.elevationDeg = 40;
        sky.sunSeparationDeg = 90;
        sky.moonDiameterDeg = diameter;
        moon.sky = sky;
        const Evaluation e = Evaluate(moon);
        // The day's diameter is reported beside the figure and must not leak into it, so this
        // holds exactly for each diameter.
        EXPECT_EQ(e.gt, classic);
        ASSERT_TRUE(e.moonDayDiameterGt);
        EXPECT_EQ(*e.moonDayDiameterGt, ComputeLunarGt(moon.setup, diameter).gt);
        // Compares two truth values: the day's figure lies above the classic one exactly when the
        // diameter is below 0.553. Of the three, only 0.49 qualifies; at 0.553 itself the day's
        // figure must not be higher.
        EXPECT_EQ(*e.moonDayDiameterGt > classic, diameter < 0.553) << diameter;
    }
}

} // namespace
} // namespace qlr
