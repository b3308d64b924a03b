/*
 * Weighs a finished G/T figure: it offers a second opinion from published Moon and Cas-A models,
 * lists warnings about doubtful conditions, and writes the verdict with its uncertainty as text.
 * The published figures are not computed from scratch; they start from our result and are shifted
 * by the decibel difference between the two source models. Source terms that depend on frequency
 * and year alone are cached per thread. The Compute functions return a full result with its steps,
 * while PublishedSecondOpinion gives just the figure and its difference. Warnings and the text
 * functions work on values the caller has already gathered.
 */
#include "judgement.h"

#include "c_format.h"
#include "civil_time.h"
#include "conversions.h"
#include "g_over_t.h"
#include "gas_judgement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace qlr {
namespace {

constexpr double kDegToRad = 0.017453292222222222; // pi taken as 3.1415926, as in ours

// Ours with some steps replaced by the published model's, and its G/T moved by the
// difference that the replaced source term makes.
struct Replacement {
    Step step;
    // May hold several steps for one replaced step. The list refers to a temporary array, so a
    // Replacement must be used within the call expression that builds it.
    std::initializer_list<GtStep> with;
};

GtResult Rebased(const GtResult& ours, double gtExact,
                 std::initializer_list<Replacement> replacements) {
    // Each step's replacement, if any, looked up once: its place in the list plus one.
    std::array<std::uint8_t, kStepCount> replacementOf{};
    // Places count from 1 so that 0 in the zeroed table can mean "no replacement".
    std::uint8_t place = 0;
    for (const Replacement& replacement : replacements) {
        replacementOf[static_cast<std::size_t>(replacement.step)] = ++place;
    }
    // Starting from a copy keeps the fields the models share, such as the beam factor, aperture
    // correction and atmospheric loss. A caller that changes a source field must set it
    // afterwards.
    GtResult r = ours;
    r.steps.Clear();
    for (const GtStep& step : ours.steps) {
        const std::uint8_t found = replacementOf[static_cast<std::size_t>(step.id)];
        if (!found) {
            r.steps.Add(step.id, step.value);
            continue;
        }
        // The new steps go in where the old one stood, which keeps the order of computation. The
        // longest use, Cas-A, turns 11 steps into 13; GtSteps holds 16 and drops further ones
        // silently.
        for (const GtStep& other : replacements.begin()[found - 1].with) {
            r.steps.Add(other.id, other.value);
        }
    }
    r.gtExact = gtExact;
    r.gt = static_cast<float>(gtExact);
    return r;
}

// The published models' source terms depend only on the frequency (and the year, for
// Cas-A): remembered per distinct value, a campaign computes them once each. A small table
// per thread, looked up by the value; a collision computes again.
template <typename Terms> const Terms& Remembered(std::int32_t frequency, std::int32_t year) {
    // 256 slots for each Terms type and thread, indexed by the top 8 bits of the 32-bit product,
    // whose overflow is intended and well defined for unsigned values.
    constexpr unsigned kSlotBits = 8;
    thread_local std::array<Terms, std::size_t{1} << kSlotBits> slots;
    // Fibonacci hashing: frequencies a step of 10 MHz apart land in different slots.
    const std::uint32_t key =
        static_cast<std::uint32_t>(frequency) * 31u + static_cast<std::uint32_t>(year);
    Terms& slot = slots[(key * 2654435769u) >> (32 - kSlotBits)];
    // The full comparison is needed because different inputs can share a key: 1415 MHz in 2011 and
    // 1416 MHz in 1980 both give 45876. The known flag keeps an unused slot from passing for
    // frequency 0 and year 0.
    if (!slot.known || slot.frequency != frequency || slot.year != year) {
        slot = Terms(frequency, year);
    }
    // The reference holds until another lookup of the same type on this thread refills the slot,
    // so use it before making one.
    return slot;
}

struct LunarTerms {
    LunarTerms() = default;
    // The year plays no part in the terms and is stored just so that Remembered can compare it.
    LunarTerms(std::int32_t f, std::int32_t y) : frequency(f), year(y), known(true) {
        const double g = f * 0.001;
        // The relative size of the temperature's swing with phase, and below it the lag in
        // degrees. At 10 GHz they are 0.0705 and 39.5 degrees.
        T10 = 0.004212 * std::pow(g, 1.224);
        Psi = 43.83 / (1 + 0.0109 * g);
    }
    std::int32_t frequency = 0;
    std::int32_t year = 0;
    bool known = false;
    double T10 = 0.0;
    double Psi = 0.0;
};

struct CassATerms {
    CassATerms() = default;
    CassATerms(std::int32_t f, std::int32_t y) : frequency(f), year(y), known(true) {
        const double fMHz = f;
        // The flux density in jansky for 1980, a straight line in log-log terms: 1000 MHz gives
        // 10^3.435, about 2723 Jy.
        S1980Jy = std::pow(10.0, 5.745 - 0.770 * std::log10(fMHz));
        // The yearly fading in percent slows with frequency: 0.97 at 1 GHz, 0.67 at 10 GHz.
        declinePercent = 0.97 - 0.30 * std::log10(fMHz * 0.001);
        // The decline compounds from 1980, and an earlier year raises the flux through the
        // negative exponent. At 1 GHz in 2020 the factor is 0.9903^40 = 0.677, which leaves about
        // 1844 Jy.
        SJy = S1980Jy * std::pow(1 - declinePercent / 100, y - 1980);
        // Ours is in units of 1e-22 W m^-2 Hz^-1; 1 Jy = 1e-26 W m^-2 Hz^-1.
        CassAflux = SJy * 1e-4;
        // Kept in dB as well, so that a cached entry spares each later test the logarithm.
        CassAfluxDb = 10 * std::log10(CassAflux);
    }
    std::int32_t frequency = 0;
    std::int32_t year = 0;
    bool known = false;
    double S1980Jy = 0.0;
    double declinePercent = 0.0;
    double SJy = 0.0;
    double CassAflux = 0.0;
    double CassAfluxDb = 0.0;
};

// The published lunar model's brightness temperature, and the figure that ours gives with
// it: everything else is shared.
struct LunarPublished {
    double T10;
    double Psi;
    double Moontemp;
    double gtExact;
};

LunarPublished LunarPublishedOf(const TestSetup& setup, const GtResult& ours) {
    // The year is passed as a constant 0 because the lunar terms don't depend on it; passing the
    // real one would only fill more slots.
    const LunarTerms& terms = Remembered<LunarTerms>(setup.m_frequency, 0);
    const double T0 = ours.moonT0K;
    const double Theta = ours.moonThetaDeg;
    // At 10 GHz with a phase angle of 180 degrees, T0 is 210.1 K and the cosine of 140.5 degrees
    // is -0.771, so the disc comes out at about 221.6 K.
    const double Moontemp = T0 * (1 - terms.T10 * std::cos((Theta - terms.Psi) * kDegToRad));
    // G/T falls with 10 log10 of the brightness temperature.
    const double gt =
        ours.gtExact + 10 * std::log10(ours.moonTemperatureK) - 10 * std::log10(Moontemp);
    return {terms.T10, terms.Psi, Moontemp, gt};
}

// Ours moved by the difference the published Cas-A flux makes.
double CassAPublishedGt(const CassATerms& terms, const GtResult& ours) {
    // Our flux is taken out and the published one put in. If ours were 0.20 and the published one
    // 0.18, G/T would rise by 0.46 dB, since a weaker source giving the same noise rise means a
    // better station.
    return ours.gtExact + 10 * std::log10(ours.cassAFlux) - terms.CassAfluxDb;
}

GtResult LunarPublishedFrom(const TestSetup& setup, const GtResult& ours) {
    const LunarPublished published = LunarPublishedOf(setup, ours);
    GtResult r = Rebased(ours, published.gtExact,
                         {{Step::T10, {{Step::T10, published.T10}}},
                          {Step::Psi, {{Step::Psi, published.Psi}}},
                          {Step::Moontemp, {{Step::Moontemp, published.Moontemp}}}});
    // Brought in line with the replaced Moontemp step; T0 and the phase angle stay as ours.
    r.moonTemperatureK = published.Moontemp;
    return r;
}

GtResult CassAPublishedFrom(const TestSetup& setup, std::int32_t year, const GtResult& ours) {
    const CassATerms& terms = Remembered<CassATerms>(setup.m_frequency, year);
    // Uses the aperture correction as a power ratio, as our own G1 does, not its dB value.
    const double G1 = ours.apertureCorrection / terms.CassAflux;
    // One step of ours, the decline factor F1, gives way to three: the 1980 flux, the yearly
    // decline and the flux in the test's year. The flux and G1 are then replaced one for one.
    GtResult r = Rebased(ours, CassAPublishedGt(terms, ours),
                         {{Step::F1,
                           {{Step::S1980Jy, terms.S1980Jy},
                            {Step::Declinepercent, terms.declinePercent},
                            {Step::CassAfluxJy, terms.SJy}}},
                          {Step::CassAflux, {{Step::CassAflux, terms.CassAflux}}},
                          {Step::G1, {{Step::G1, G1}}}});
    // The field must follow the CassAflux step, because CassAPublishedGt reads our flux from it
    // when shifting a figure.
    r.cassAFlux = terms.CassAflux;
    return r;
}

} // namespace

GtResult ComputeLunarGtPublished(const TestSetup& setup) {
    // Our own result comes first because the published one is derived from it. This uses the
    // default disc diameter.
    return LunarPublishedFrom(setup, ComputeLunarGt(setup));
}

GtResult ComputeCassAGtPublished(const TestSetup& setup, std::int32_t year) {
    return CassAPublishedFrom(setup, year, ComputeCassAGt(setup, year));
}

// Expects ours to be the result for this same setup and year, as it is shifted rather than
// recomputed. No step list is built, which keeps it cheap. Sources other than the Moon and Cas-A
// yield nothing.
std::optional<PublishedOpinion> PublishedSecondOpinion(const TestSetup& setup, std::int32_t year,
                                                       const GtResult& ours) {
    PublishedOpinion opinion;
    if (setup.m_source == kSourceMoon) {
        opinion.model = "Daywitt (1984) lunar brightness model";
        opinion.gtExact = LunarPublishedOf(setup, ours).gtExact;
    } else if (setup.m_source == kSourceCassA) {
        opinion.model = "Baars, Genzel, Pauliny-Toth and Witzel (1977) Cas-A flux scale";
        opinion.gtExact = CassAPublishedGt(Remembered<CassATerms>(setup.m_frequency, year), ours);
    } else {
        return std::nullopt;
    }
    opinion.gt = static_cast<float>(opinion.gtExact);
    // The difference of the two narrowed figures, so it matches what is shown; a positive value
    // means the published model gives the higher G/T.
    opinion.differenceDb = static_cast<double>(opinion.gt) - static_cast<double>(ours.gt);
    return opinion;
}

// The order is fixed: published model, warnings, readings, then the uncertainty from its parts to
// the expanded figure. The first three appear when there is something to show; the Type A, source
// flux, combined and expanded lines are written every time.
std::vector<std::string> JudgementLines(const Judged& judged) {
    std::vector<std::string> lines;
    if (judged.published) {
        lines.push_back(std::string("Published model = ") + judged.published->model);
        lines.push_back("Published G/T = " + ShowDecimal(judged.published->gt) + " dB/K (" +
                        FormatC("%+.2f", judged.published->differenceDb) + " dB)");
    }
    for (const std::string& warning : judged.warnings) {
        lines.push_back("Warning: " + warning);
    }
    const UncertaintyBudget& b = judged.budget;
    // A single reading has no spread to report, so the list and the standard deviation need at
    // least two.
    if (b.readings.size() > 1) {
        std::string readings = "Readings =";
        for (const float reading : b.readings) {
            readings += ' ';
            readings += ShowDecimal(reading);
        }
        lines.push_back(readings + " dB/K");
        lines.push_back(FormatC("Standard deviation = %.3f dB", b.standardDeviationDb));
    }
    lines.push_back(FormatC("Type A (repeated readings) = %.3f dB", b.typeADb));
    lines.push_back(
        FormatC("Type B (source flux %.3g %%) = %.3f dB", b.sourceFluxPercent, b.typeBDb));
    for (const BudgetTerm& term : b.otherTerms) {
        lines.push_back("Type B (" + term.description + FormatC(") = %.3f dB", term.uDb));
    }
    lines.push_back(FormatC("Combined standard uncertainty = %.3f dB", b.combinedDb));
    lines.push_back(FormatC("Expanded uncertainty = %.3f dB, ", b.expandedDb) + CoverageText(b));
    return lines;
}

std::string UncertainFigureLine(float gt, const UncertaintyBudget& budget) {
    return "G/T = " + ShowDecimal(gt) + " dB/K " + FormatC("\u00b1 %.2f dB, ", budget.expandedDb) +
           CoverageText(budget);
}

// The checks are independent, so one test can collect several warnings, in the order tested here;
// an empty list means none applied. A missing optional value skips its check instead of raising a
// warning. The comparisons are strict, so a value exactly on a limit passes.
std::vector<std::string> Warnings(const TestSetup& setup, const JudgementContext& context) {
    std::vector<std::string> warnings;
    const double delta = setup.m_noiseDelta;
    if (delta < 0.5) {
        warnings.push_back(FormatC("The noise rise of %.3g dB is below 0.5 dB: a Y-factor this "
                                   "small is not trustworthy (1 dB or more is recommended).",
                                   delta));
    }
    if (setup.m_source == kSourceSolar && (setup.m_frequency < kFluxFrequenciesMHz.front() ||
                                           setup.m_frequency > kFluxFrequenciesMHz.back())) {
        warnings.push_back(FormatC("The test frequency of %d MHz lies outside 1415-15400 MHz: "
                                   "the solar flux is extrapolated.",
                                   setup.m_frequency));
    }
    if (setup.m_source == kSourceSolar && context.testTimeUtc && context.fluxObservedUtc) {
        // Positive when the flux was observed before the test. The gap counts in both directions,
        // as a later observation can be just as far off.
        const double hours =
            static_cast<double>(*context.testTimeUtc - *context.fluxObservedUtc) / 3600.0;
        if (std::fabs(hours) > 24.0) {
            warnings.push_back(FormatC("The solar flux was observed %.1f hours %s the test (more "
                                       "than 24 hours).",
                                       std::fabs(hours), hours > 0 ? "before" : "after"));
        }
    } else if (setup.m_source == kSourceSolar && context.testTimeUtc) {
        // The issue time stands in when the observation time is unknown, so a test gets at most
        // one of the two age warnings. Here a file issued after the test is accepted at any
        // distance.
        const std::optional<std::int64_t>& issued = context.fluxIssuedUtc;
        if (issued && *context.testTimeUtc - *issued > 24 * 3600) {
            warnings.push_back(FormatC(
                "The NOAA flux file was issued %.1f hours before the test (more than 24 hours).",
                static_cast<double>(*context.testTimeUtc - *issued) / 3600.0));
        }
    }
    // Below 1 degree the evaluation refuses the test (BelowHorizon).
    if (context.skyElevationDeg && *context.skyElevationDeg < 5.0) {
        warnings.push_back(FormatC("The source stands %.1f degrees above the horizon at the test "
                                   "time (below 5 degrees).",
                                   *context.skyElevationDeg));
    }
    // The Sun is excluded as a source, since it would otherwise be reported as lying too close to
    // itself.
    if (context.sunSeparationDeg && setup.m_source != kSourceSolar &&
        *context.sunSeparationDeg < 5.0) {
        warnings.push_back(FormatC("The Sun is %.1f degrees from %s (within 5 degrees): its noise "
                                   "adds to the source's.",
                                   *context.sunSeparationDeg,
                                   setup.m_source == kSourceMoon ? "the Moon" : "Cas A"));
    }
    // The range holds the lowest flux first and the highest second.
    if (context.observatoryRangeSfu &&
        context.observatoryRangeSfu->second > 1.10 * context.observatoryRangeSfu->first) {
        const auto [low, high] = *context.observatoryRangeSfu;
        // Rounded up to a tenth: the figure shown never says 10 % where the rule saw more.
        const double apart = std::ceil((high / low - 1.0) * 1000.0) / 10.0;
        // For 100.0 and 110.04 sfu the gap is 10.04 %, which is shown as 10.1; ordinary rounding
        // would have printed 10.0 beside "more than 10 %".
        warnings.push_back(FormatC("The observatories disagree: the flux at %d MHz ranges from "
                                   "%.1f to %.1f sfu (%.1f %% apart, more than 10 %%).",
                                   setup.m_frequency, low, high, apart));
    }
    // Needs the correction in dB: the Moon and Cas-A results also carry it as a power ratio, where
    // 3 would mean 4.8 dB.
    if (context.apertureCorrectionDb && *context.apertureCorrectionDb > 3.0) {
        warnings.push_back(FormatC("The aperture correction is %.2f dB (above 3 dB): the beam is "
                                   "much narrower than the source and the correction dominates.",
                                   *context.apertureCorrectionDb));
    }
    if (context.gasDifferenceDb && std::fabs(*context.gasDifferenceDb) > kGasWarningDb) {
        // The sign of the difference goes into the word "above" or "below", so the number itself
        // is printed without one.
        warnings.push_back(FormatC("The gases of ITU-R P.676 give a G/T %.2f dB %s the reported "
                                   "one at %.3g degrees (more than %g dB apart).",
                                   std::fabs(*context.gasDifferenceDb),
                                   *context.gasDifferenceDb > 0 ? "above" : "below",
                                   context.gasElevationDeg, kGasWarningDb));
    }
    // The difference is read only when a bracketing pair is present; without one it carries no
    // meaning here.
    if (context.fluxBracketing &&
        std::fabs(context.fluxBracketingDifferenceDb) > kFluxPairDifferenceWarningDb) {
        warnings.push_back(FormatC(
            "The flux pair around %d MHz (%d and %d MHz) gives a G/T %.2f dB %s the reported "
            "one (more than %g dB apart): the table's pair is extrapolated there.",
            setup.m_frequency, context.fluxBracketing->first, context.fluxBracketing->second,
            std::fabs(context.fluxBracketingDifferenceDb),
            context.fluxBracketingDifferenceDb > 0 ? "above" : "below",
            kFluxPairDifferenceWarningDb));
    }
    if (context.publishedDifferenceDb && std::fabs(*context.publishedDifferenceDb) > 0.5) {
        warnings.push_back(FormatC("The published model gives a G/T %.2f dB %s ours (more than "
                                   "0.5 dB apart).",
                                   std::fabs(*context.publishedDifferenceDb),
                                   *context.publishedDifferenceDb > 0 ? "above" : "below"));
    }
    return warnings;
}

} // namespace qlr
