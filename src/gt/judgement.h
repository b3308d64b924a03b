#pragma once

// How far to trust a G/T: the published source models as a second opinion, warnings on
// weak measurements and old data, and an uncertainty budget. All of it sits beside the
// computations; the G/T the form shows and the report holds do not change.

#include "gt_result.h"
#include "test_setup.h"
#include "uncertainty_budget.h"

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

// What the warnings look at besides the setup.
struct JudgementContext {
    std::optional<double> apertureCorrectionDb;  // the computation's
    std::optional<double> publishedDifferenceDb; // Moon and Cas-A
    std::optional<std::int64_t> fluxIssuedUtc;   // the NOAA file's issue time, if any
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
    double gasElevationDeg = 0; // the elevation of the gases' path
    // Sun: the pair around the test frequency (MHz) and its figure minus the reported one,
    // when the reported figure took the table's other pair.
    std::optional<std::pair<std::int32_t, std::int32_t>> fluxBracketing;
    double fluxBracketingDifferenceDb = 0;
};

// Beyond this the figure with the flux pair around the frequency is warned about.
inline constexpr double kFluxPairDifferenceWarningDb = 0.2;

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

} // namespace qlr
