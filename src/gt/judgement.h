#pragma once

// How far to trust a G/T: the published source models as a second opinion, warnings on
// weak measurements and old data, and an uncertainty budget. All of it sits beside the
// computations; the G/T the form shows and the report holds do not change.

#include "gt_result.h"
#include "test_setup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlr {

// The published lunar brightness model (Daywitt 1984, as used in the small-satellite
// literature): T1 = 0.004212 g^1.224 and psi = 43.83 / (1 + 0.0109 g), g in GHz; the rest as
// our lunar computation.
GtResult ComputeLunarGtPublished(const TestSetup& setup);

// The published Cas-A flux scale (Baars, Genzel, Pauliny-Toth and Witzel 1977):
// S(1980) = 10^(5.745 - 0.770 log10 f_MHz) Jy, declining by 0.97 - 0.30 log10 f_GHz percent
// a year; the rest as our Cas-A computation.
GtResult ComputeCassAGtPublished(const TestSetup& setup, std::int32_t year);

// The published model's figure (its steps: ComputeLunarGtPublished, ComputeCassAGtPublished).
struct PublishedOpinion {
    const char* model = "";    // its name and reference
    double gtExact = 0.0;      // dB/K, before narrowing
    float gt = 0.0f;           // dB/K, as ours is stored
    double differenceDb = 0.0; // published minus ours, from the stored G/T values
};

// For the Moon and Cas-A; nothing for the Sun, whose flux is measured, not modelled.
std::optional<PublishedOpinion> PublishedSecondOpinion(const TestSetup& setup, std::int32_t year,
                                                       const GtResult& ours);

// Type B: the relative standard uncertainty of the source's flux density, in percent.
struct SourceFluxUncertainty {
    double sunPercent = 10.0;  // an assumption: see README
    double moonPercent = 4.34; // the published lunar model's stated flux uncertainty
    double cassAPercent = 5.0; // an assumption from the Cas-A flux scale: see README
    double For(std::int32_t source) const;
};

// A type B term the program knows beyond the source's flux, in dB (standard uncertainty).
struct BudgetTerm {
    const char* name = "";   // its key: "observatory_spread", "moon_diameter", "sun_size"
    std::string description; // its words, with its figures
    double uDb = 0.0;
};

// What the evaluation knows besides the readings and the source's flux.
struct BudgetKnowledge {
    // The observatories' flux at the test frequency that day, when several have it.
    std::vector<double> observatoryFluxSfu;
    // Moon with the sky known: the figure with the day's diameter and the classic one.
    std::optional<std::pair<double, double>> moonDayAndClassicGt;
    // Sun: the aperture correction's A1 (the squared ratio of disc to beam), for the
    // Sun's radio size taken +-5 %.
    std::optional<double> sunApertureA1;
};

struct UncertaintyBudget {
    std::vector<float> readings; // the G/T of each reading, dB/K
    double meanDb = 0.0;         // the mean of those G/T values
    double standardDeviationDb = 0.0;
    double typeADb = 0.0; // standard uncertainty of the mean; 0 for one reading
    double sourceFluxPercent = 0.0;
    double typeBDb = 0.0; // the source's flux
    std::vector<BudgetTerm> otherTerms;
    double combinedDb = 0.0;
    // Welch-Satterthwaite: type A has n - 1 degrees of freedom, type B infinitely many;
    // infinity when the readings give no type A term.
    double nuEff = 0.0;
    double k = 2.0; // t(95.45 %, nu_eff)
    double expandedDb = 0.0;
};

// A relative standard uncertainty (percent) of a quantity that G/T is proportional (or
// inversely proportional) to, in dB: the GUM's sensitivity 10 / ln 10.
double RelativeToDb(double percent);

UncertaintyBudget BudgetFor(std::vector<float> readingsDb, double sourceFluxPercent,
                            const BudgetKnowledge& knowledge = {});

// "k = 4.53 (nu_eff = 2.1)", "k = 2 (nu_eff = infinite)".
std::string CoverageText(const UncertaintyBudget& budget);

// What the warnings look at besides the setup.
struct JudgementContext {
    std::optional<double> apertureCorrectionDb;  // the computation's
    std::optional<double> publishedDifferenceDb; // Moon and Cas-A
    std::string fluxFileTime;                    // NOAA's " 2025 Dec 19 2234 UTC", if any
    std::optional<std::int64_t> testTimeUtc;     // seconds since 1970, if known
    // A radio data file's observation time: the flux's age is counted from it.
    std::optional<std::int64_t> fluxObservedUtc;
    // The source's geometric elevation and the Sun's distance from it, from the sky.
    std::optional<double> skyElevationDeg;
    std::optional<double> sunSeparationDeg;
    // Sun: the lowest and highest observatory flux at the test frequency, if several.
    std::optional<std::pair<double, double>> observatoryRangeSfu;
    // The figure with the gases of ITU-R P.676 minus the reported one, dB.
    std::optional<double> gasDifferenceDb;
};

// One short sentence each, with its numbers; none means nothing to say.
std::vector<std::string> Warnings(const TestSetup& setup, const JudgementContext& context);

// The judgement of one figure.
struct Judged {
    std::optional<PublishedOpinion> published; // on the figure itself
    std::vector<std::string> warnings;
    UncertaintyBudget budget;
};

// The judgement as text lines: the published model, the warnings, the budget.
std::vector<std::string> JudgementLines(const Judged& judged);

// The expanded uncertainty as the line after the figure:
// "G/T = 22.2246 dB/K ± 0.83 dB, k = 2 (nu_eff = infinite)".
std::string UncertainFigureLine(float gt, const UncertaintyBudget& budget);

// NOAA's issue time (" 2025 Dec 19 2234 UTC") as seconds since 1970, if it reads as one.
std::optional<std::int64_t> NoaaIssueTime(const std::string& text);

} // namespace qlr
