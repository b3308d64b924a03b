/*
 * Checks what is said about a G/T result beyond the figure itself: a second opinion from published
 * source models, an uncertainty budget with its coverage factor, and warnings in plain words. A
 * result from a Compute function goes into PublishedSecondOpinion, whose difference in dB is one
 * of the optional facts a JudgementContext can carry to Warnings. BudgetFor works separately, from
 * repeated readings, a flux uncertainty in percent and whatever else is known. The last test ties
 * the aperture corrections of all three sources to one unit, dB, which the warning on narrow beams
 * relies on.
 */
#include "gt/coverage.h"
#include "gt/g_over_t.h"
#include "gt/judgement.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qlr {
namespace {

// Antenna, elevation and moon fraction keep their defaults: 13 m Prime Focus, 35 degrees and 0.5.
TestSetup MakeSetup(std::int32_t source, std::int32_t frequencyMHz, float deltaDb) {
    TestSetup setup;
    setup.m_source = source;
    setup.m_frequency = frequencyMHz;
    setup.m_noiseDelta = deltaDb;
    return setup;
}

double StepValue(const GtResult& result, const std::string& name) {
    for (const GtStep& step : result.steps) {
        if (name == StepName(step.id)) {
            return step.value;
        }
    }
    ADD_FAILURE() << "no step " << name;
    // NaN makes the caller's comparison fail as well, so a wrong step name is reported and never
    // passes.
    return NAN;
}

// Expected values worked out by hand from the published formulas (a short script, not
// this code): T1 = 0.004212 g^1.224, psi = 43.83 / (1 + 0.0109 g).
TEST(PublishedModels, LunarBrightnessModel) {
    const GtResult published = ComputeLunarGtPublished(MakeSetup(kSourceMoon, 2250, 1.0f));
    EXPECT_NEAR(StepValue(published, "T10"), 0.004212 * std::pow(2.25, 1.224), 1e-12);
    EXPECT_NEAR(StepValue(published, "Psi"), 42.78080, 1e-5);
    // Same form as our model with other coefficients: 218.5578 x (1 - 0.011365 x cos(90 - 42.781
    // degrees)) = 216.871, against our 213.583. The warmer Moon lowers G/T by 0.07 dB at 2250 MHz.
    EXPECT_NEAR(StepValue(published, "Moontemp"), 216.8707557, 1e-6);
    EXPECT_NEAR(published.gtExact, 23.98008571, 1e-6);
    EXPECT_NEAR(StepValue(published, "T0"), 218.5577778, 1e-6) << "shared with ours";

    // Published minus ours, illuminated fraction 0.5.
    const std::pair<std::int32_t, double> rows[] = {
        {2250, -0.07}, {8000, -0.23}, {12000, -0.37}, {20000, -0.74}};
    for (const auto& [f, difference] : rows) {
        const TestSetup setup = MakeSetup(kSourceMoon, f, 1.0f);
        const auto opinion = PublishedSecondOpinion(setup, 2026, ComputeLunarGt(setup));
        ASSERT_TRUE(opinion.has_value());
        EXPECT_NEAR(opinion->differenceDb, difference, 0.005) << f << " MHz";
    }
    // Ours has a pole in psi at 91.7 GHz; the published model has none.
    const TestSetup atPole = MakeSetup(kSourceMoon, 91743, 1.0f);
    EXPECT_TRUE(std::isfinite(ComputeLunarGtPublished(atPole).gtExact));
}

// S(1980) = 10^(5.745 - 0.770 log10 f_MHz) Jy, decline 0.97 - 0.30 log10 f_GHz % a year.
TEST(PublishedModels, CassAFluxScale) {
    // Worked through: log10(2.25) = 0.35218, so the decline is 0.97 - 0.30 x 0.35218 = 0.86435 % a
    // year. Over the 27 years from 1980 the flux shrinks from 1458.21 to 1458.21 x 0.9913566^27 =
    // 1153.52 Jy.
    const GtResult published = ComputeCassAGtPublished(MakeSetup(kSourceCassA, 2250, 0.44f), 2007);
    EXPECT_NEAR(StepValue(published, "S1980Jy"), 1458.2079, 1e-3);
    EXPECT_NEAR(StepValue(published, "Declinepercent"), 0.8643453, 1e-6);
    EXPECT_NEAR(StepValue(published, "CassAfluxJy"), 1153.52285, 1e-4);
    EXPECT_NEAR(published.gtExact, 22.5839578, 1e-6);

    // Ours applies the 1 GHz decline everywhere: in 2025 it lies below the published
    // scale, the more so the higher the frequency.
    const std::pair<std::int32_t, double> rows[] = {
        {1415, -0.11}, {2250, -0.27}, {4000, -0.47}, {8000, -0.72}, {12000, -0.86}};
    for (const auto& [f, difference] : rows) {
        const TestSetup setup = MakeSetup(kSourceCassA, f, 0.44f);
        const auto opinion = PublishedSecondOpinion(setup, 2025, ComputeCassAGt(setup, 2025));
        ASSERT_TRUE(opinion.has_value());
        EXPECT_NEAR(opinion->differenceDb, difference, 0.005) << f << " MHz";
    }
    // The Sun has no second model here, so an empty result is enough for the call.
    EXPECT_FALSE(PublishedSecondOpinion(MakeSetup(kSourceSolar, 2250, 19.0f), 2025, GtResult{}));
}

// The models' source terms are remembered per frequency and year: whatever came before
// (other frequencies and years sharing a place in the table), each figure is its own.
TEST(PublishedModels, SourceTermsFollowTheFrequencyAndYearWhateverCameBefore) {
    // The second pass asks for each figure again after 715 frequencies in two years have gone
    // through the table, so both freshly computed and remembered terms are compared.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t f = 1000; f < 6000; f += 7) {
            for (const std::int32_t year : {1990, 2025}) {
                const TestSetup cassA = MakeSetup(kSourceCassA, f, 0.6f);
                const GtResult published = ComputeCassAGtPublished(cassA, year);
                // The comparison below is exact, so these expressions must keep the operations and
                // order of the tested code. Writing f / 1000.0 for f * 0.001, for instance, could
                // change the last bit.
                const double S1980Jy = std::pow(10.0, 5.745 - 0.770 * std::log10(f));
                const double decline = 0.97 - 0.30 * std::log10(f * 0.001);
                ASSERT_EQ(StepValue(published, "CassAfluxJy"),
                          S1980Jy * std::pow(1 - decline / 100, year - 1980))
                    << f << " MHz, " << year;
                // Running the Moon between the Cas A calls also shows that the two models do not
                // disturb each other's remembered terms.
                const GtResult lunar = ComputeLunarGtPublished(MakeSetup(kSourceMoon, f, 1.0f));
                ASSERT_EQ(StepValue(lunar, "T10"), 0.004212 * std::pow(f * 0.001, 1.224)) << f;
            }
        }
    }
}

TEST(UncertaintyBudget, TypeAFromReadingsTypeBFromTheSourceAndKFromTheFreedom) {
    // Traced: type A is 0.3 / sqrt(3) = 0.17321 and type B is 4.342945 x 0.0434 = 0.18848. Their
    // root sum of squares is 0.25598, and nu_eff = 2 x (0.25598 / 0.17321)^4 = 9.54. The readings
    // are floats, hence 1e-6 and nothing tighter for the mean.
    const UncertaintyBudget three = BudgetFor({22.0f, 22.3f, 22.6f}, 4.34);
    EXPECT_NEAR(three.meanDb, 22.3, 1e-6);
    EXPECT_NEAR(three.standardDeviationDb, 0.3, 1e-6);
    EXPECT_NEAR(three.typeADb, 0.1732051, 1e-6);
    EXPECT_NEAR(three.typeBDb, 0.1884838, 1e-6) << "10/ln 10 x 4.34 %, not 10 log10(1.0434)";
    EXPECT_NEAR(three.combinedDb, 0.2559808, 1e-6);
    EXPECT_NEAR(three.nuEff, 9.5415, 1e-4) << "Welch-Satterthwaite: 2 (uc/uA)^4";
    EXPECT_NEAR(three.k, 2.3198, 1e-4) << "t(95.45 %, 9)";
    EXPECT_NEAR(three.expandedDb, 2.3198 * 0.2559808, 1e-6);
    EXPECT_EQ(CoverageText(three), "k = 2.32 (nu_eff = 9.5)");

    // A single reading says nothing about scatter, so type B stands alone with infinite freedom:
    // 10 % is 0.4342945 dB, doubled by k = 2.
    const UncertaintyBudget one = BudgetFor({22.2246f}, 10.0);
    EXPECT_EQ(one.typeADb, 0.0) << "one reading: no type A term";
    EXPECT_NEAR(one.combinedDb, 0.4342945, 1e-6);
    EXPECT_TRUE(std::isinf(one.nuEff));
    EXPECT_EQ(one.k, 2.0);
    EXPECT_NEAR(one.expandedDb, 0.8685890, 1e-6);
    EXPECT_EQ(CoverageText(one), "k = 2 (nu_eff = infinite)");

    const SourceFluxUncertainty defaults;
    EXPECT_EQ(defaults.For(kSourceMoon), 4.34);
}

TEST(UncertaintyBudget, CoverageFactorFollowsStudentsT) {
    // t(95.45 %, nu) of Student's distribution (the GUM's table G.2 to two decimals).
    const std::pair<double, double> cases[] = {
        {1, 13.97}, {2, 4.53},    {2.1, 4.53}, {3, 3.31},   {9.99, 2.32},     {10, 2.28},
        {20, 2.13}, {22.5, 2.12}, {100, 2.03}, {1e9, 2.00}, {INFINITY, 2.00}, {0.4, 13.97},
    };
    for (const auto& [nu, t] : cases) {
        EXPECT_NEAR(CoverageFactor(nu), t, 0.006) << "nu = " << nu;
    }
    // The infinite case is exactly 2, which the "k = 2" text for a single reading depends on.
    EXPECT_EQ(CoverageFactor(INFINITY), 2.0);
}

TEST(UncertaintyBudget, KnownTermsJoinTheBudget) {
    BudgetKnowledge known;
    known.observatoryFluxSfu = {100.0, 110.0, 120.0}; // 10 sfu of 110: 9.09 %
    // The whole difference of 0.5 dB is taken as the half-width of a rectangular distribution,
    // hence the division by sqrt(3) below.
    known.moonDayAndClassicGt = std::pair{24.5, 24.0};
    // The term comes from a source size 5 % larger and 5 % smaller. A1 goes with the square of the
    // size, and half the span between the two corrections is again a rectangular half-width.
    known.sunApertureA1 = 4.0;
    const UncertaintyBudget b = BudgetFor({30.0f}, 10.0, known);
    // An ASSERT, because the checks below index the list and also fix the order of its terms.
    ASSERT_EQ(b.otherTerms.size(), 3u);
    EXPECT_STREQ(b.otherTerms[0].name, "observatory_spread");
    // The standard deviation is used as it stands, not divided by sqrt(3): 4.342945 x 10 / 110 =
    // 0.39481.
    EXPECT_NEAR(b.otherTerms[0].uDb, 0.3948132, 1e-6);
    EXPECT_STREQ(b.otherTerms[1].name, "moon_diameter");
    EXPECT_NEAR(b.otherTerms[1].uDb, 0.5 / std::sqrt(3.0), 1e-9);
    EXPECT_STREQ(b.otherTerms[2].name, "sun_size");
    // 20 log10(1 + 0.18 x 4 x 1.05^2) and with 0.95^2: 5.07548 and 4.34863 dB.
    EXPECT_NEAR(b.otherTerms[2].uDb, (5.075480 - 4.348626) / 2 / std::sqrt(3.0), 1e-5);
    // With one reading there is no type A share, so type B and the three other terms must make up
    // the whole variance, as independent terms added in squares.
    double variance = b.typeBDb * b.typeBDb;
    for (const BudgetTerm& t : b.otherTerms) {
        variance += t.uDb * t.uDb;
    }
    EXPECT_NEAR(b.combinedDb, std::sqrt(variance), 1e-12);
}

JudgementContext Context(std::optional<double> apertureDb, std::optional<double> differenceDb,
                         std::optional<std::int64_t> fluxIssued = std::nullopt,
                         std::optional<std::int64_t> testTime = std::nullopt) {
    // A fact left as nullopt is unknown, and its rule then stays silent. Both times are needed for
    // the age of the flux file.
    JudgementContext context;
    context.apertureCorrectionDb = apertureDb;
    context.publishedDifferenceDb = differenceDb;
    context.fluxIssuedUtc = fluxIssued;
    context.testTimeUtc = testTime;
    return context;
}

TEST(Warnings, EachSaysItsNumbersAndNoneForASoundTest) {
    // Expected: one warning with exactly these words, or none when empty.
    const auto check = [](const char* what, const TestSetup& setup, const JudgementContext& context,
                          const std::string& expected) {
        const std::vector<std::string> warnings = Warnings(setup, context);
        if (expected.empty()) {
            // The message is evaluated only when the check fails, that is when there is at least
            // one warning, so front() is never called on an empty list.
            EXPECT_TRUE(warnings.empty()) << what << ": " << warnings.front();
        } else {
            // ASSERT returns from the lambda alone, so the remaining cases still run after a
            // failure.
            ASSERT_EQ(warnings.size(), 1u) << what;
            EXPECT_EQ(warnings[0], expected) << what;
        }
    };
    const std::int64_t issued = 1766183640; // 2025 Dec 19 2234 UTC
    check("sound", MakeSetup(kSourceSolar, 2250, 19.0f), Context(std::nullopt, std::nullopt), "");
    check("weak", MakeSetup(kSourceCassA, 2250, 0.3f), {},
          "The noise rise of 0.3 dB is below 0.5 dB: a Y-factor this small is not trustworthy (1 "
          "dB or more is recommended).");
    check("high", MakeSetup(kSourceSolar, 20000, 19.0f), {},
          "The test frequency of 20000 MHz lies outside 1415-15400 MHz: the solar flux is "
          "extrapolated.");
    check("low", MakeSetup(kSourceSolar, 1000, 19.0f), {},
          "The test frequency of 1000 MHz lies outside 1415-15400 MHz: the solar flux is "
          "extrapolated.");
    // The 1415-15400 MHz range belongs to the solar flux, so the same 1000 MHz that warns for the
    // Sun is silent for the Moon.
    check("Moon far below", MakeSetup(kSourceMoon, 1000, 1.0f), Context(std::nullopt, std::nullopt),
          "");
    check("old file", MakeSetup(kSourceSolar, 2250, 19.0f),
          Context(std::nullopt, std::nullopt, issued, issued + 36 * 3600),
          "The NOAA flux file was issued 36.0 hours before the test (more than 24 hours).");
    check("fresh file", MakeSetup(kSourceSolar, 2250, 19.0f),
          Context(std::nullopt, std::nullopt, issued, issued + 23 * 3600), "");
    check("narrow beam", MakeSetup(kSourceSolar, 2250, 19.0f), Context(3.5, std::nullopt),
          "The aperture correction is 3.50 dB (above 3 dB): the beam is much narrower than the "
          "source and the correction dominates.");
    // The sign of the difference is turned into the word below, and the number is shown without
    // it.
    check("models apart", MakeSetup(kSourceMoon, 20000, 1.0f), Context(0.1, -0.74),
          "The published model gives a G/T 0.74 dB below ours (more than 0.5 dB apart).");
    check("models close", MakeSetup(kSourceMoon, 2250, 1.0f), Context(0.1, -0.07), "");
}

TEST(Warnings, TheObservatoriesSpreadShownNeverContradictsTheRule) {
    JudgementContext context;
    for (const auto& [high, shown] :
         {std::pair{110.04, "10.1 %"}, {110.5, "10.5 %"}, {125.0, "25.0 %"}}) {
        context.observatoryRangeSfu = std::pair{100.0, high};
        const std::vector<std::string> w = Warnings(MakeSetup(kSourceSolar, 2250, 19.0f), context);
        ASSERT_EQ(w.size(), 1u) << high;
        EXPECT_NE(w[0].find(std::string("(") + shown + " apart, more than 10 %)"),
                  std::string::npos)
            << w[0];
    }
}

TEST(ApertureCorrection, InDecibelsForEverySource) {
    const TestSetup moon = MakeSetup(kSourceMoon, 2250, 1.0f);
    // The Moon and Cas A steps hold a linear factor, so the field is 10 log10 of it: 1.2036666
    // gives 0.80506 dB. The Sun's step is in dB already and must not be converted again.
    EXPECT_NEAR(ComputeLunarGt(moon).apertureCorrectionDb, 0.80506, 1e-5);
    const TestSetup cass = MakeSetup(kSourceCassA, 2250, 0.44f);
    EXPECT_NEAR(ComputeCassAGt(cass, 2007).apertureCorrectionDb, 0.01408, 1e-5);
    TestSetup sun = MakeSetup(kSourceSolar, 2250, 19.0f);
    // 20 log10(1 + 0.18 (0.553 / (70 * 0.13333 / 13))^2)
    EXPECT_NEAR(ComputeSolarGt(sun, 1, 100, 120).apertureCorrectionDb, 0.88131, 1e-5);
}

} // namespace
} // namespace qlr
