/*
 * Runs the Calculate action on a prepared setup and looks at two results: the outcome it returns
 * (stop message, low elevation warning, flux interval to highlight) and the computation state it
 * updates. Most tests start from a setup that passes, change a few fields and run it. After a stop
 * the stored G/T and its pending mark must be as before; after success the figure is replaced and
 * the mark is 1. The flux texts count for the Sun, not for the Moon or Cas-A.
 */
#include "gt/calculate.h"
#include "gt/messages.h"

#include <cstring>
#include <gtest/gtest.h>

namespace qlr {
namespace {

// A setup that passes every check: polarization, antenna ID and transmitter given.
TestSetup Ready(std::int32_t source) {
    TestSetup setup;
    setup.m_source = source;
    setup.m_polarizationSet = 1;
    setup.m_transmitterSet = 1;
    setup.m_antennaId = "ANT";
    setup.m_fluxText = {"100", "120", "125", "150", "250", "550"};
    return setup;
}

// The year is fixed because the Cas-A figure depends on it and is compared with a constant. The
// caller owns the state, so two calls in a row can share it.
CalculateOutcome Calc(const TestSetup& setup, ComputationState& state) {
    EvaluationInput input;
    input.setup = setup;
    input.year = 2007;
    return RunCalculate(input, state);
}

// Returning a std::string makes the tests compare the message's text; two char pointers would be
// compared by address.
std::string Stop(const CalculateOutcome& o) {
    return o.stopMessage;
}

TEST(RunCalculate, ChecksInOrderAndStopsWithoutTouchingTheResult) {
    struct Row {
        const char* what;
        void (*change)(TestSetup&);
        bool warning;
        const char* stop;
    };
    // Rows with two faults pin the order of the checks: the earlier one must be reported.
    // Elevation 5 without polarization gives both the warning and the stop, so a stop does not
    // swallow the warning.
    const Row rows[] = {
        {"all given", [](TestSetup&) {}, false, nullptr},
        {"elevation 10 warns and goes on", [](TestSetup& s) { s.m_elevation = 10; }, true, nullptr},
        {"elevation 11 does not warn", [](TestSetup& s) { s.m_elevation = 11; }, false, nullptr},
        {"no polarization", [](TestSetup& s) { s.m_polarizationSet = 0; }, false,
         msg::kSelectPolarization},
        {"elevation 5 and no polarization",
         [](TestSetup& s) {
             s.m_elevation = 5;
             s.m_polarizationSet = 0;
         },
         true, msg::kSelectPolarization},
        {"empty antenna ID", [](TestSetup& s) { s.m_antennaId.clear(); }, false,
         msg::kEnterAntennaId},
        {"blank antenna ID passes", [](TestSetup& s) { s.m_antennaId = "  "; }, false, nullptr},
        {"no transmitter", [](TestSetup& s) { s.m_transmitterSet = 0; }, false,
         msg::kSelectTransmitter},
        {"noise delta 0", [](TestSetup& s) { s.m_noiseDelta = 0.0f; }, false,
         msg::kNoiseDeltaNotPositive},
        {"negative noise delta", [](TestSetup& s) { s.m_noiseDelta = -1.0f; }, false,
         msg::kNoiseDeltaNotPositive},
        {"transmitter is checked before the noise delta",
         [](TestSetup& s) {
             s.m_noiseDelta = 0.0f;
             s.m_transmitterSet = 0;
         },
         false, msg::kSelectTransmitter},
        {"a G/T that is not a number",
         [](TestSetup& s) {
             s.m_source = kSourceMoon;
             s.m_frequency = 84000;
             s.m_moonFraction = 0.93f;
             s.m_noiseDelta = 3.11f;
         },
         false, msg::kGtNotFinite},
        {"a negative flux value of the interval",
         [](TestSetup& s) {
             // The -125 is not zero, so it does not count as missing flux; it is caught only when
             // the G/T turns out not to be finite.
             s.m_frequency = 3250;
             s.m_fluxText = {"50", "120", "-125", "150", "250", "550"};
         },
         false, msg::kGtNotFinite},
        {"ID is checked before the transmitter",
         [](TestSetup& s) {
             s.m_antennaId.clear();
             s.m_transmitterSet = 0;
         },
         false, msg::kEnterAntennaId},
    };
    for (const Row& row : rows) {
        TestSetup setup = Ready(kSourceSolar);
        row.change(setup);
        ComputationState state;
        // 1.5 plays an earlier result: a stopped run has to leave it, a finished one has to
        // overwrite it.
        state.m_gt = 1.5f;
        const CalculateOutcome o = Calc(setup, state);
        EXPECT_EQ(o.lowElevationWarning, row.warning) << row.what;
        EXPECT_EQ(Stop(o), row.stop ? row.stop : "") << row.what;
        if (row.stop) {
            EXPECT_EQ(state.m_gt, 1.5f) << row.what;
            EXPECT_EQ(state.m_gtPending, 0) << row.what;
        } else {
            EXPECT_NE(state.m_gt, 1.5f) << row.what;
            EXPECT_EQ(state.m_gtPending, 1) << row.what;
        }
    }
}

TEST(RunCalculate, SolarNeedsBothFluxValuesOfItsInterval) {
    struct Row {
        std::int32_t frequencyMHz;
        std::array<const char*, kFluxCount> flux;
        std::int32_t interval;
        bool stops;
    };
    // Interval n needs the texts at indexes n - 1 and n. At 4000 MHz (interval 3) those are
    // indexes 2 and 3, while at 2250 MHz (interval 1) the last four may be empty.
    const Row rows[] = {
        {2250, {"100", "120", "", "", "", ""}, 1, false},
        {4000, {"100", "120", "125", "no data", "250", "550"}, 3, true},
        {4000, {"100", "120", "", "150", "250", "550"}, 3, true},    // empty counts as missing
        {4000, {"100", "120", "abc", "150", "250", "550"}, 3, true}, // no digits: 0
        {18000, {"", "", "", "", "250", " 550"}, 5, false},
        {25000, {"", "", "", "", "250", "550"}, 5, false},
    };
    for (const Row& row : rows) {
        TestSetup setup = Ready(kSourceSolar);
        setup.m_frequency = row.frequencyMHz;
        for (std::size_t i = 0; i < kFluxCount; ++i) {
            setup.m_fluxText[i] = row.flux[i];
        }
        ComputationState state;
        const CalculateOutcome o = Calc(setup, state);
        EXPECT_EQ(o.highlightInterval, row.interval) << row.frequencyMHz;
        // The interval is stored and highlighted even when the run stops, since it follows from
        // the frequency and tells the user which pair to fill in.
        EXPECT_EQ(state.m_fluxInterval, row.interval);
        EXPECT_EQ(Stop(o), row.stops ? msg::kEnterFlux : "") << row.frequencyMHz;
        EXPECT_EQ(state.m_gtPending, row.stops ? 0 : 1);
    }
}

TEST(RunCalculate, NoDataKeepsTheNumberTheRetrievalStored) {
    TestSetup setup = Ready(kSourceSolar);
    setup.m_fluxText[1] = "no data";
    ComputationState state;
    // The text "no data" leaves this number as it is, and 0 counts as missing, so the run stops.
    state.m_fluxValue[1] = 0; // as the retrieval stores it
    EXPECT_EQ(Stop(Calc(setup, state)), msg::kEnterFlux);
}

TEST(RunCalculate, MoonAndCassANeedNoFluxAndLeaveItAlone) {
    for (const std::int32_t source : {kSourceMoon, kSourceCassA}) {
        TestSetup setup = Ready(source);
        setup.m_fluxText = {"", "no data", "", "", "", ""};
        setup.m_noiseDelta = source == kSourceMoon ? 1.0f : 0.44f;
        ComputationState state;
        // A leftover of an earlier solar run. The outcome highlights nothing (0), but the stored 3
        // must survive.
        state.m_fluxInterval = 3;
        const CalculateOutcome o = Calc(setup, state);
        EXPECT_EQ(Stop(o), "");
        EXPECT_EQ(o.highlightInterval, 0);
        EXPECT_EQ(state.m_fluxInterval, 3);
        EXPECT_EQ(state.m_gtPending, 1);
        // Widening a float to double is exact, so these constants pin the result to the last bit.
        EXPECT_EQ(static_cast<double>(state.m_gt),
                  source == kSourceMoon ? 24.046430587768555 : 22.77420425415039);
    }
}

TEST(RunCalculate, ASecondResultReplacesTheFirst) {
    TestSetup setup = Ready(kSourceSolar);
    ComputationState state;
    Calc(setup, state);
    const float first = state.m_gt;
    // Another elevation gives another figure, which shows that the second run really computed. The
    // pending mark stays 1; it does not count runs.
    setup.m_elevation = 20;
    Calc(setup, state);
    EXPECT_NE(state.m_gt, first);
    EXPECT_EQ(state.m_gtPending, 1);
}

} // namespace
} // namespace qlr
