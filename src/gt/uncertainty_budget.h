#pragma once

// The uncertainty budget of a G/T (GUM): type A from repeated readings, type B from the
// source's flux and what else is known, the coverage factor from the effective degrees of
// freedom.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlr {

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

// The readings' spread carried to the figure by the law of propagation: the standard
// deviation of one reading in dB of G/T, and how many readings.
struct PropagatedReadings {
    double standardDeviationDb = 0.0;
    int count = 0;
};

// What the evaluation knows besides the readings and the source's flux.
struct BudgetKnowledge {
    // Type A from the readings' rises (in place of the spread of their own G/Ts).
    std::optional<PropagatedReadings> propagatedReadings;
    // The observatories' flux at the test frequency that day, when several have it.
    std::vector<double> observatoryFluxSfu;
    // Moon with the sky known: the figure with the day's diameter and the classic one.
    std::optional<std::pair<double, double>> moonDayAndClassicGt;
    // Sun: the aperture correction's A1 (the squared ratio of disc to beam), for the
    // Sun's radio size taken +-5 %.
    std::optional<double> sunApertureA1;
};

struct UncertaintyBudget {
    std::vector<float> readings;      // the G/T of each reading, dB/K
    double meanDb = 0.0;              // the mean of those G/T values
    double standardDeviationDb = 0.0; // of one reading
    double typeADb = 0.0;             // standard uncertainty of the mean; 0 for one reading
    int typeAReadings = 0;            // the readings behind type A (n; n - 1 freedoms)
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

} // namespace qlr
