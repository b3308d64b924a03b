/*
 * Checks the G/T results for the Sun, the Moon and Cassiopeia A against published figures: the
 * float result, its double counterpart and the named steps in between. Typically a test starts
 * from BaseSetup, changes a field or two and calls a Compute function, or a storing variant that
 * works on a ComputationState. For the Sun a flux interval is chosen from the frequency first,
 * because it decides which two observed fluxes are interpolated. Further tests cover the choice of
 * that pair, the interpolation itself, degenerate input and the construction defaults on which the
 * figures rest.
 */
#include "gt/conversions.h"
#include "gt/flux_interval.h"
#include "gt/g_over_t.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace qlr {
namespace {

// The worked examples' setup: Prime Focus, BF 70, 13 m, 35 degrees, 2250 MHz.
TestSetup BaseSetup(float noiseDelta) {
    // Only the noise delta is set; the rest are the defaults pinned in TestSetupDefaults, so
    // changing a default shifts the published figures.
    TestSetup setup;
    setup.m_noiseDelta = noiseDelta;
    return setup;
}

// Works on its own copy, so the caller's setup keeps its antenna type. The result then uses the
// Cassegrain beam factor of 59 instead of 70.
TestSetup Cassegrain(TestSetup setup) {
    setup.m_antennaType = kAntennaCassegrain;
    return setup;
}

// Indexed by frequency: 1415, 2695, 2800, 4995, 8800 and 15400 MHz. The six values all differ, so
// reading a wrong entry changes the result.
constexpr std::int32_t kFlux[kFluxCount] = {100, 120, 125, 150, 250, 550};

// Goes from frequency to interval to flux pair, as a caller must before ComputeSolarGt. At 2250
// MHz the interval is 1, which gives the fluxes 100 and 120; at 18000 MHz it is 5, with indices 4
// and 5 and so 250 and 550.
GtResult Solar(const TestSetup& setup) {
    const std::int32_t interval = FluxIntervalFor(setup.m_frequency);
    const FluxInterval pair = FluxIntervalPair(interval);
    return ComputeSolarGt(setup, interval, kFlux[pair.lowIndex], kFlux[pair.highIndex]);
}

double Step(const GtResult& result, const char* name) {
    for (const GtStep& step : result.steps) {
        if (std::strcmp(StepName(step.id), name) == 0) {
            return step.value;
        }
    }
    ADD_FAILURE() << "no step " << name;
    // NaN fails any EXPECT_NEAR or EXPECT_EQ made on it, so a misspelt step name cannot pass, yet
    // the remaining checks still run.
    return std::nan("");
}

struct StepValue {
    const char* name;
    double value; // as published, to the digits shown
    // 5e-8 is half a unit in the seventh decimal, the last one published. Zero asks for exact
    // equality, as for g = 2.25.
    double tolerance;
};

void ExpectSteps(const GtResult& result, std::initializer_list<StepValue> expected) {
    for (const StepValue& s : expected) {
        EXPECT_NEAR(Step(result, s.name), s.value, s.tolerance) << s.name;
    }
}

TEST(WorkedExamples, SolarIsBitExact) {
    const GtResult r = Solar(BaseSetup(19.01f));
    // The literal is exactly representable as a float (22 + 115/512), so equality is a fair
    // demand. Floats near 22 lie about 1.9e-6 apart, which is why gtExact is needed to see the
    // seventh decimal.
    EXPECT_EQ(r.gt, 22.224609375f);
    EXPECT_NEAR(r.gtExact, 22.2246103, 5e-8);
    EXPECT_EQ(r.beamFactor, 70.0f);
    // These steps are in dB where they enter the sum: 18.9551 (Yfactor) + 0.8813
    // (Aperaturecorrection) + 0.0558 (Atmosphericatten) - 214.5988 (GTconstants) + 199.4300 (minus
    // Solarflux-dB) + 17.5012 (minus Wavelength-Sqrd-dB) = 22.2246. The names are matched as text,
    // so their spelling must stay that of StepName.
    ExpectSteps(r, {{"Wavelength", 0.1333333, 5e-8},
                    {"Halfpowerbeamwidth", 0.7179487, 5e-8},
                    {"A1", 0.5932851, 5e-8},
                    {"Aperaturecorrection", 0.8813148, 5e-8},
                    {"Atmosphericatten", 0.0557903, 5e-8},
                    {"GTconstants", -214.5988106, 5e-8},
                    {"S1", -0.0783763, 5e-8},
                    {"S2", -0.2798023, 5e-8},
                    {"S3", 0.9502116, 5e-8},
                    {"Solarflux-dB", -199.4299845, 5e-8},
                    {"Wavelength-Sqrd-dB", -17.5012253, 5e-8},
                    {"Yfactor", 18.9551061, 5e-8}});
    // The raw flux is of the order of 1e-20, where an absolute tolerance of 5e-8 would accept
    // anything, so it is scaled to solar flux units first. The value follows from the steps above:
    // S3 = (100/120)^(S1/S2) = 0.95021, and 120 x 0.95021 = 114.025.
    EXPECT_NEAR(Step(r, "Solarflux") / 1e-22, 114.02539, 5e-6);
}

TEST(WorkedExamples, LunarIsBitExact) {
    const GtResult r = ComputeLunarGt(BaseSetup(1.0f));
    EXPECT_EQ(static_cast<double>(r.gt), 24.046430587768555);
    EXPECT_NEAR(r.gtExact, 24.0464308, 5e-8);
    // Atmosphericatten and Aperaturecorrection are plain factors here, not dB as for the Sun:
    // 1.0129 is the same 0.0558 dB. Moontemp follows from the steps before it: 218.558 x (1 -
    // 0.032229 x cos(90 - 44.932 degrees)) = 213.583. HPBW also differs slightly from the Sun's
    // Halfpowerbeamwidth for the same dish, so the two must not be merged.
    ExpectSteps(r, {{"g", 2.25, 0},
                    {"HPBW", 0.7171835, 5e-8},
                    {"hpbw533", 0.7710718, 5e-8},
                    {"A2", 2.4910424, 5e-8},
                    {"Atmosphericatten", 1.0129289, 5e-8},
                    {"A1", 0.3181535, 5e-8},
                    {"Aperaturecorrection", 1.2036666, 5e-8},
                    {"T0", 218.5577778, 5e-8},
                    {"T10", 0.0322290, 5e-8},
                    {"Theta", 90.0000015, 5e-8},
                    {"Psi", 44.9319562, 5e-8},
                    {"Moontemp", 213.5829023, 5e-8}});
}

TEST(WorkedExamples, CassAIsBitExact) {
    const GtResult r = ComputeCassAGt(BaseSetup(0.44f), 2007);
    EXPECT_EQ(static_cast<double>(r.gt), 22.77420425415039);
    EXPECT_NEAR(r.gtExact, 22.7742042, 5e-8);
    // Bw1 is HPBW in arc minutes, 0.7171835 x 60. F1 is the fading since 1965: exp(-0.0097 x 42
    // years) = 0.66538.
    ExpectSteps(r, {{"HPBW", 0.7171835, 5e-8},
                    {"Bw1", 43.0310117, 5e-8},
                    {"Aperaturecorrection", 1.0032489, 5e-8},
                    {"F1", 0.6653780, 5e-8},
                    {"CassAflux", 0.1104083, 5e-8}});
}

TEST(WorkedExamples, StoringWritesGtAndBeamFactor) {
    ComputationState state;
    // Interval 1 reads just the first two entries, so the other four can stay without a value.
    state.m_fluxValue = {100, 120, 0, 0, 0, 0};
    SelectFluxInterval(state, 2250);
    SolarGt(BaseSetup(19.01f), state);
    EXPECT_EQ(state.m_gt, 22.224609375f);
    EXPECT_EQ(state.m_beamFactor, 70.0f);

    // A different antenna type is used on the same state to show that the stored beam factor is
    // overwritten; the Cas A call below brings it back to 70.
    LunarGt(Cassegrain(BaseSetup(1.0f)), state);
    EXPECT_EQ(state.m_beamFactor, 59.0f);
    EXPECT_EQ(state.m_fluxInterval, 1) << "the Moon leaves the flux interval alone";

    CassAGt(BaseSetup(0.44f), state, 2007);
    EXPECT_EQ(static_cast<double>(state.m_gt), 22.77420425415039);
    EXPECT_EQ(state.m_beamFactor, 70.0f);
}

struct SolarRow {
    std::int32_t frequencyMHz;
    bool cassegrain;
    std::int32_t interval;
    // Compared as text, so the rounding and the dropping of trailing zeros in ShowDecimal are
    // tested along with the number.
    const char* shown;
};

TEST(SolarGt, PublishedTable) {
    // 2750 and 2751 MHz straddle an interval limit. G/T falls from 24.1253 to 24.0588 although the
    // frequency rises, because interval 1 extends the 100 to 120 trend past 2695 MHz while
    // interval 2 uses the steeper 120 to 125, and a larger flux gives a smaller G/T.
    const SolarRow rows[] = {
        {500, false, 1, "10.1733"},   {1415, false, 1, "18.2441"},  {2250, false, 1, "22.2246"},
        {2695, false, 1, "23.9272"},  {2750, false, 1, "24.1253"},  {2751, false, 2, "24.0588"},
        {2800, false, 2, "24.1731"},  {4000, false, 3, "27.9798"},  {4000, true, 3, "28.8616"},
        {10000, false, 4, "40.2432"}, {12001, false, 5, "42.6999"}, {18000, false, 5, "49.4973"},
    };
    for (const SolarRow& row : rows) {
        TestSetup setup = BaseSetup(19.01f);
        setup.m_frequency = row.frequencyMHz;
        if (row.cassegrain) {
            setup = Cassegrain(setup);
        }
        EXPECT_EQ(FluxIntervalFor(row.frequencyMHz), row.interval) << row.frequencyMHz;
        EXPECT_EQ(ShowDecimal(Solar(setup).gt), row.shown) << row.frequencyMHz;
    }
}

TEST(SolarGt, ElevationAndDeltaVariants) {
    TestSetup low = BaseSetup(19.01f);
    low.m_elevation = 10;
    // Attenuation grows as 1/sin(elevation), from 0.0558 dB at 35 degrees to 0.1843 dB at 10,
    // which adds 0.1285 dB to 22.2246.
    EXPECT_EQ(ShowDecimal(Solar(low).gt), "22.3531");
    EXPECT_EQ(ShowDecimal(Solar(BaseSetup(19.0f)).gt), "22.2145");
}

TEST(SolarGt, AboveTwentyGigahertzExtrapolatesTheTopPair) {
    ComputationState state;
    state.m_fluxValue = {100, 120, 125, 150, 250, 550};
    // Selecting for 2250 MHz first leaves interval 1 behind, so the second call has something
    // stale to replace.
    SelectFluxInterval(state, 2250);
    SelectFluxInterval(state, 25000);
    EXPECT_EQ(state.m_fluxInterval, 5) << "never the pair of an earlier calculation";
    TestSetup setup = BaseSetup(19.01f);
    setup.m_frequency = 25000;
    SolarGt(setup, state);
    EXPECT_TRUE(std::isfinite(state.m_gt));
    EXPECT_EQ(state.m_gt, ComputeSolarGt(setup, 5, 250, 550).gt);
}

TEST(FluxInterval, Boundaries) {
    // Upper limits belong to the lower interval: 2750 gives 1 and 2751 gives 2. Out-of-range
    // frequencies are clamped to the first or last interval, not refused.
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {-100, 1}, {0, 1},    {1414, 1},  {2750, 1},  {2751, 2},  {3690, 2},  {3691, 3},
        {6900, 3}, {6901, 4}, {12000, 4}, {12001, 5}, {20000, 5}, {20001, 5}, {1000000, 5},
    };
    for (const auto& [f, interval] : rows) {
        EXPECT_EQ(FluxIntervalFor(f), interval) << f;
    }
    const FluxInterval top = FluxIntervalPair(5);
    // Intervals count from 1 but flux indices from 0, so interval 5 starts at index 4.
    EXPECT_EQ(top.lowIndex, 4);
    EXPECT_EQ(top.lowMHz, 8800);
    EXPECT_EQ(top.highMHz, 15400);
}

TEST(FluxInterval, AnObservationsOwnPair) {
    constexpr std::int32_t n = 0; // no value
    const struct {
        std::array<std::int32_t, kFluxCount> flux; // 1415, 2695, 2800, 4995, 8800, 15400
        std::int32_t frequency;
        std::int32_t lowMHz; // 0: no pair
        std::int32_t highMHz;
    } rows[] = {
        {{100, 120, 125, 150, 250, 550}, 3000, 2695, 2800}, // the interval's, when whole
        {{100, 120, n, 150, 250, 550}, 3000, 2695, 4995},   // no 2800 (all but Penticton)
        {{100, 120, n, 150, 250, 550}, 2800, 2695, 4995},
        {{100, 120, n, 150, 250, 550}, 6000, 4995, 8800},
        {{100, n, n, 150, 250, 550}, 2250, 1415, 4995},
        {{n, n, n, 150, 250, 550}, 2250, 0, 0},             // nothing below
        {{100, 120, n, 150, n, 550}, 15400, 4995, 15400},   // on the top value
        {{100, 120, n, 150, n, n}, 16000, 0, 0},            // nothing above
        {{100, 120, n, 150, 250, 550}, 25000, 8800, 15400}, // interval 5 extrapolates
        {{100, 120, n, 150, 250, 550}, 1000, 1415, 2695},   // so does interval 1
        {{n, n, 125, n, n, n}, 2800, 0, 0},                 // Penticton: 2800 MHz only
        {{100, -1, n, 150, 250, 550}, 2250, 1415, 4995},    // a negative value is no value
    };
    for (const auto& row : rows) {
        const std::optional<FluxInterval> pair = ObservedFluxPair(row.flux, row.frequency);
        ASSERT_EQ(pair.has_value(), row.lowMHz != 0) << row.frequency;
        if (pair) {
            EXPECT_EQ(pair->lowMHz, row.lowMHz) << row.frequency;
            EXPECT_EQ(pair->highMHz, row.highMHz) << row.frequency;
            // The index is what picks the flux and the MHz figure is what enters the
            // interpolation, so both must name the same table entry.
            EXPECT_EQ(kFluxFrequenciesMHz[static_cast<std::size_t>(pair->lowIndex)], row.lowMHz);
            EXPECT_EQ(kFluxFrequenciesMHz[static_cast<std::size_t>(pair->highIndex)], row.highMHz);
        }
    }
}

TEST(InterpolateSolarFlux, PassesThroughBothPointsAndIsFlatForEqualValues) {
    EXPECT_NEAR(InterpolateSolarFlux(2695, 1415, 2695, 100, 120), 120, 1e-12);
    EXPECT_NEAR(InterpolateSolarFlux(1415, 1415, 2695, 100, 120), 100, 1e-12);
    EXPECT_NEAR(InterpolateSolarFlux(2250, 1415, 2695, 100, 120), 114.02539, 5e-6);
    for (const double f : {1415.0, 2000.0, 2695.0}) {
        // Exact equality holds because the ratio of equal fluxes is 1, and 1 to any power stays 1.
        EXPECT_EQ(InterpolateSolarFlux(f, 1415, 2695, 150, 150), 150) << f;
    }
}

struct LunarRow {
    std::int32_t frequencyMHz;
    float fraction;
    std::int32_t elevation;
    bool cassegrain;
    float delta;
    const char* shown;
};

TEST(LunarGt, PublishedTable) {
    // New and half moon nearly agree because the phase angle less Psi is about -45 and +45
    // degrees, with almost the same cosine. At full moon the cosine turns negative, the Moon is
    // warmer and G/T drops to 23.8485. Lowering the elevation to 10 degrees adds the same 0.1285
    // dB as for the Sun.
    const LunarRow rows[] = {
        {2250, 0.5f, 35, false, 1.0f, "24.0464"}, {2250, 0.0f, 35, false, 1.0f, "24.0467"},
        {2250, 1.0f, 35, false, 1.0f, "23.8485"}, {2250, 0.5f, 10, false, 1.0f, "24.1749"},
        {1000, 0.5f, 35, false, 1.0f, "23.0866"}, {20000, 0.5f, 35, false, 1.0f, "39.324"},
        {10000, 0.2f, 35, true, 1.0f, "34.2858"},
    };
    for (const LunarRow& row : rows) {
        TestSetup setup = BaseSetup(row.delta);
        setup.m_frequency = row.frequencyMHz;
        setup.m_moonFraction = row.fraction;
        setup.m_elevation = row.elevation;
        if (row.cassegrain) {
            setup = Cassegrain(setup);
        }
        EXPECT_EQ(ShowDecimal(ComputeLunarGt(setup).gt), row.shown)
            << row.frequencyMHz << " MHz, fraction " << row.fraction;
    }
}

TEST(LunarGt, FullMoonPhaseAngleCarriesTheRoundedRadianFactor) {
    TestSetup setup = BaseSetup(1.0f);
    setup.m_moonFraction = 1.0f;
    // The excess is proportional to the angle, about 1.7e-8 of it: 0.0000015 at 90 degrees and
    // 0.0000031 at 180. A more precise factor would fail here.
    EXPECT_NEAR(Step(ComputeLunarGt(setup), "Theta"), 180.0000031, 5e-8);
}

struct CassARow {
    std::int32_t frequencyMHz;
    std::int32_t year;
    bool cassegrain;
    const char* shown;
};

TEST(CassAGt, PublishedTable) {
    // The years show the fading source: from 1965 to 2007 G/T rises by 1.7693 dB, which is -10
    // log10(0.66538), the F1 of the worked example.
    const CassARow rows[] = {
        {2250, 2007, false, "22.7742"},  {2250, 1965, false, "21.0049"},
        {2250, 2030, false, "23.7431"},  {1000, 2007, false, "12.929"},
        {20000, 2007, false, "50.4411"}, {4000, 2020, true, "30.3542"},
    };
    for (const CassARow& row : rows) {
        TestSetup setup = BaseSetup(0.44f);
        setup.m_frequency = row.frequencyMHz;
        if (row.cassegrain) {
            setup = Cassegrain(setup);
        }
        EXPECT_EQ(ShowDecimal(ComputeCassAGt(setup, row.year).gt), row.shown)
            << row.frequencyMHz << " MHz, " << row.year;
    }
    // 1965 is the reference year of the decline, so no fading has built up and the factor is
    // exactly 1.
    EXPECT_EQ(Step(ComputeCassAGt(BaseSetup(0.44f), 1965), "F1"), 1.0);
}

TEST(CassAGt, ElevationDoesNotEnter) {
    TestSetup high = BaseSetup(0.44f);
    TestSetup low = high;
    low.m_elevation = 5;
    EXPECT_EQ(ComputeCassAGt(high, 2007).gt, ComputeCassAGt(low, 2007).gt);
}

// Inputs the form does not refuse: the result is stored as it comes out.
TEST(Degenerate, InfinityAndNaNComeOutAsComputed) {
    TestSetup flat = BaseSetup(19.01f);
    // The sine of a zero elevation is 0, so the attenuation term divides by zero and becomes
    // infinite.
    flat.m_elevation = 0;
    EXPECT_TRUE(std::isinf(Solar(flat).gt));

    TestSetup noDelta = BaseSetup(0.0f);
    // A rise of 0 dB makes 10^(delta/10) - 1 zero, whose logarithm is minus infinity. At -1 dB it
    // is about -0.21, and the logarithm of a negative number is NaN.
    EXPECT_EQ(Solar(noDelta).gt, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Solar(BaseSetup(-1.0f)).gt));

    TestSetup overFull = BaseSetup(1.0f);
    // A fraction above 1 asks for the arc cosine of a value below -1, which is NaN.
    overFull.m_moonFraction = 1.5f;
    EXPECT_TRUE(std::isnan(ComputeLunarGt(overFull).gt));
    TestSetup moonFlat = BaseSetup(1.0f);
    moonFlat.m_elevation = 0;
    EXPECT_TRUE(std::isinf(ComputeLunarGt(moonFlat).gt));

    TestSetup pointDish = BaseSetup(0.44f);
    pointDish.m_antennaSize = 0.0f;
    // A dish of no size has an infinitely wide beam, so the source looks like a point and needs no
    // correction.
    EXPECT_EQ(Step(ComputeCassAGt(pointDish, 2007), "Aperaturecorrection"), 1.0);
    TestSetup noFrequency = BaseSetup(0.44f);
    noFrequency.m_frequency = 0;
    const float gt = ComputeCassAGt(noFrequency, 2007).gt;
    // Which of the two comes out is left open; the test just rules out a finite figure.
    EXPECT_TRUE(std::isnan(gt) || std::isinf(gt));

    // One negative flux makes the ratio of the pair negative, and a fractional power of that is
    // NaN.
    EXPECT_TRUE(std::isnan(ComputeSolarGt(BaseSetup(19.01f), 1, -100, 120).gt));
}

TEST(TestSetupDefaults, ConstructionValues) {
    const TestSetup setup;
    EXPECT_EQ(setup.m_source, kSourceSolar);
    EXPECT_EQ(setup.m_antennaType, kAntennaPrimeFocus);
    EXPECT_EQ(setup.m_station, kStationLearmonth);
    EXPECT_EQ(setup.m_antennaSize, 13.0f);
    EXPECT_EQ(setup.m_elevation, 35);
    EXPECT_EQ(setup.m_frequency, 2250);
    EXPECT_EQ(setup.m_noiseDelta, 19.01f);
    // The widened value shows that the field is a float: a double would hold 19.01 more closely,
    // and the bit-exact results would move.
    EXPECT_EQ(static_cast<double>(setup.m_noiseDelta), 19.010000228881836);
    EXPECT_EQ(setup.m_moonFraction, 0.5f);
    EXPECT_EQ(setup.m_beamFactorPrime, 70.0f);
    EXPECT_EQ(setup.m_beamFactorCass, 59.0f);
    EXPECT_EQ(setup.m_polarizationSet, 0);
    EXPECT_EQ(setup.m_transmitterSet, 0);
    EXPECT_TRUE(setup.m_antennaId.empty());
    const ComputationState state;
    // FluxIntervalFor gives 1 to 5 in the cases tested, so 0 marks a state for which no interval
    // was selected yet.
    EXPECT_EQ(state.m_fluxInterval, 0);
    EXPECT_EQ(state.m_gt, 0.0f);
    EXPECT_EQ(state.m_gtPending, 0);
    for (const std::int32_t v : state.m_fluxValue) {
        EXPECT_EQ(v, 0);
    }
}

} // namespace
} // namespace qlr
