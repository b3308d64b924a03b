/*
 * Turns the readings' spread and the known relative errors into one standard uncertainty in dB,
 * then widens it by a coverage factor. BudgetFor takes type A from propagated readings if given,
 * else from the readings themselves, adds the source's flux and the terms of OtherTerms, and sums
 * the squares. Each term must already be a standard uncertainty in dB before that sum, so
 * percentages pass through RelativeToDb and bounds are divided by the root of 3.
 */
#include "uncertainty_budget.h"

#include "c_format.h"
#include "coverage.h"
#include "test_setup.h"

#include <cmath>
#include <numeric>

namespace qlr {

// Any source other than the Moon and Cas-A gets the Sun's percentage.
double SourceFluxUncertainty::For(std::int32_t source) const {
    return source == kSourceMoon ? moonPercent : source == kSourceCassA ? cassAPercent : sunPercent;
}

// Linear for small errors: 10 % gives 4.343 * 0.10 = 0.434 dB.
double RelativeToDb(double percent) {
    return 10.0 / std::log(10.0) * percent / 100.0;
}

namespace {

// The budget's terms beyond the readings and the source's flux, from what is known.
std::vector<BudgetTerm> OtherTerms(const BudgetKnowledge& known) {
    std::vector<BudgetTerm> terms;
    const std::vector<double>& flux = known.observatoryFluxSfu;
    if (flux.size() > 1) {
        const double n = static_cast<double>(flux.size());
        const double mean = std::accumulate(flux.begin(), flux.end(), 0.0) / n;
        double squares = 0.0;
        for (const double v : flux) {
            squares += (v - mean) * (v - mean);
        }
        // The spread of one observatory's value, not of their mean: 90, 100 and 110 give a mean of
        // 100, squares of 200, and the root of 200 / 2, so 10 % or 0.434 dB.
        const double percent = std::sqrt(squares / (n - 1)) / mean * 100.0;
        terms.push_back({"observatory_spread",
                         FormatC("observatories' spread %.3g %% of %.0f observatories", percent, n),
                         RelativeToDb(percent)});
    }
    if (known.moonDayAndClassicGt) {
        // The classic 0.553 degrees against the day's diameter: a bound, rectangular.
        const auto [day, classic] = *known.moonDayAndClassicGt;
        // A rectangular bound of half-width a has a standard deviation of a over the root of 3:
        // figures 0.30 dB apart give 0.173 dB.
        terms.push_back(
            {"moon_diameter",
             FormatC("Moon's diameter on the day, %.2f dB apart", std::fabs(day - classic)),
             std::fabs(day - classic) / std::sqrt(3.0)});
    }
    if (known.sunApertureA1) {
        // The aperture correction 20 log10(1 + 0.18 A1) with the Sun's radio size +-5 %
        // (A1 goes with its square): half the swing, rectangular.
        const double a1 = *known.sunApertureA1;
        const auto correction = [a1](double scale) {
            return 20 * std::log10(1 + 0.18 * a1 * scale * scale);
        };
        // The logarithm makes the two swings unequal, so half their distance is taken. With A1 = 1
        // the corrections are 1.572 and 1.307 dB, half the swing is 0.132 dB and the term 0.076
        // dB.
        const double halfSwing = (correction(1.05) - correction(0.95)) / 2;
        terms.push_back(
            {"sun_size",
             FormatC("Sun's radio size +-5 %% on the aperture correction, +-%.2f dB", halfSwing),
             halfSwing / std::sqrt(3.0)});
    }
    return terms;
}

} // namespace

UncertaintyBudget BudgetFor(std::vector<float> readings, double sourceFluxPercent,
                            const BudgetKnowledge& knowledge) {
    UncertaintyBudget b;
    b.readings = std::move(readings);
    // The parameter has been moved from, so everything below reads the vector the budget now owns.
    const std::vector<float>& readingsDb = b.readings;
    const double n = static_cast<double>(readingsDb.size());
    if (!readingsDb.empty()) {
        b.meanDb = std::accumulate(readingsDb.begin(), readingsDb.end(), 0.0,
                                   [](double sum, float v) { return sum + v; }) /
                   n;
    }
    // Propagated values replace only the spread and the count; the mean still comes from the
    // readings.
    if (knowledge.propagatedReadings) {
        b.typeAReadings = knowledge.propagatedReadings->count;
        b.standardDeviationDb = knowledge.propagatedReadings->standardDeviationDb;
    } else if (readingsDb.size() > 1) {
        double squares = 0.0;
        for (const float v : readingsDb) {
            squares += (v - b.meanDb) * (v - b.meanDb);
        }
        b.typeAReadings = static_cast<int>(readingsDb.size());
        b.standardDeviationDb = std::sqrt(squares / (n - 1));
    }
    // With one reading or none type A stays 0, which also keeps the n - 1 in the effective freedom
    // from being used at zero.
    if (b.typeAReadings > 1) {
        b.typeADb = b.standardDeviationDb / std::sqrt(static_cast<double>(b.typeAReadings));
    }
    // G/T is inversely proportional to the source's flux: a relative flux error is the
    // same relative error of G/T.
    b.sourceFluxPercent = sourceFluxPercent;
    b.typeBDb = RelativeToDb(sourceFluxPercent);
    b.otherTerms = OtherTerms(knowledge);
    double variance = b.typeADb * b.typeADb + b.typeBDb * b.typeBDb;
    for (const BudgetTerm& term : b.otherTerms) {
        variance += term.uDb * term.uDb;
    }
    b.combinedDb = std::sqrt(variance);
    // Welch-Satterthwaite with every type B term known exactly (infinite freedom).
    b.nuEff = b.typeADb > 0
                  ? std::pow(b.combinedDb, 4) / (std::pow(b.typeADb, 4) / (b.typeAReadings - 1.0))
                  : INFINITY;
    // Type A of 0.3 dB from three readings and type B of 0.4 dB combine to 0.5 dB, with nu_eff =
    // 0.0625 / (0.0081 / 2) = 15.4.
    b.k = CoverageFactor(b.nuEff);
    b.expandedDb = b.k * b.combinedDb;
    return b;
}

std::string CoverageText(const UncertaintyBudget& b) {
    const std::string k = b.k == 2.0 ? std::string("2") : FormatC("%.2f", b.k);
    const std::string nu = std::isinf(b.nuEff) ? std::string("infinite") : FormatC("%.1f", b.nuEff);
    return "k = " + k + " (nu_eff = " + nu + ")";
}

} // namespace qlr
