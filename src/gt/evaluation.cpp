#include "evaluation.h"

#include "constants.h"

#include "c_format.h"
#include "flux_interval.h"
#include "g_over_t.h"
#include "messages.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace qlr {
namespace {

GtResult Compute(const TestSetup& setup, const Evaluation& e) {
    if (setup.m_source == kSourceSolar) {
        return ComputeSolarGt(setup, e.fluxPair, e.fluxLowSfu, e.fluxHighSfu);
    }
    if (setup.m_source == kSourceMoon) {
        return ComputeLunarGt(setup);
    }
    return ComputeCassAGt(setup, e.input.year);
}

// The flux's age and the observatories' agreement at the test frequency.
void JudgeFluxSource(Evaluation& e, JudgementContext& context) {
    const EvaluationInput& input = e.input;
    if (input.fluxSource && input.testTimeUtc) {
        const FluxSource& source = *input.fluxSource;
        const std::optional<std::int64_t> from =
            source.observedUtc ? source.observedUtc : source.issuedUtc;
        if (from) {
            e.fluxAgeHours = static_cast<double>(*input.testTimeUtc - *from) / 3600.0;
        }
        context.fluxObservedUtc = source.observedUtc;
    }
    // Each observatory on its own pair, as its observation would be used.
    for (const ObservatoryFlux& o : input.observatories) {
        const std::optional<FluxInterval> pair =
            ObservedFluxPair(o.fluxSfu, input.setup.m_frequency);
        if (pair) {
            e.observatoryFlux.push_back(
                {o.station,
                 InterpolateSolarFlux(input.setup.m_frequency, pair->lowMHz, pair->highMHz,
                                      o.fluxSfu[static_cast<std::size_t>(pair->lowIndex)],
                                      o.fluxSfu[static_cast<std::size_t>(pair->highIndex)])});
        }
    }
    if (e.observatoryFlux.size() > 1) {
        const auto [low, high] =
            std::minmax_element(e.observatoryFlux.begin(), e.observatoryFlux.end(),
                                [](const auto& a, const auto& b) { return a.fluxSfu < b.fluxSfu; });
        context.observatoryRangeSfu = std::pair{low->fluxSfu, high->fluxSfu};
    }
}

} // namespace

const char* DecisionWords(Decision decision) {
    switch (decision) {
    case Decision::kMeets:
        return "meets";
    case Decision::kDoesNotMeet:
        return "does not meet";
    case Decision::kNotDecided:
        break;
    }
    return "not decided";
}

bool BelowHorizon(const SkyFigures& sky) {
    return !(sky.elevationDeg >= msg::kMinSkyElevationDeg);
}

std::string BelowHorizonMessage(double elevationDeg) {
    // Two decimals, rounded down: 0.996 is "0.99", never the limit itself.
    const std::string shown = FormatC("%.2f", std::floor(elevationDeg * 100.0) / 100.0);
    return FormatC(msg::kBelowHorizonFormat, shown.c_str(), msg::kMinSkyElevationDeg);
}

float MeanRise(const std::vector<float>& deltas) {
    if (deltas.size() == 1) {
        return deltas.front(); // exactly as typed
    }
    double sum = 0.0;
    for (const float d : deltas) {
        sum += std::pow(10.0, 0.1 * d);
    }
    return static_cast<float>(10 * std::log10(sum / static_cast<double>(deltas.size())));
}

Evaluation Evaluate(EvaluationInput in) {
    Evaluation e;
    e.input = std::move(in);
    Evaluate(e);
    return e;
}

// What has no G/T at all, in the order the form's fields are checked.
EvaluationError Undefined(const TestSetup& setup, const std::vector<float>& deltas) {
    // A weak source's single reading may fall at or below 0 dB by noise: only the rise the
    // figure is taken from (their mean in linear power) must be above 0.
    if (std::any_of(deltas.begin(), deltas.end(), [](float d) { return !std::isfinite(d); }) ||
        !(MeanRise(deltas) > 0)) {
        return EvaluationError::kNoiseDeltaNotPositive;
    }
    if (!(setup.m_frequency > 0)) {
        return EvaluationError::kFrequencyNotPositive;
    }
    if (!(setup.m_antennaSize > 0)) {
        return EvaluationError::kSizeNotPositive;
    }
    if (setup.m_source != kSourceCassA && !(setup.m_elevation > 0)) {
        return EvaluationError::kElevationNotPositive;
    }
    if (setup.m_source == kSourceMoon &&
        !(setup.m_moonFraction >= 0 && setup.m_moonFraction <= 1)) {
        return EvaluationError::kMoonFractionOutside;
    }
    return EvaluationError::kNone;
}

namespace {

// The G/T of each of the rises, those with one (shown beside the type A term).
void ReadingFigures(const TestSetup& setup, const Evaluation& e, const std::vector<float>& rises,
                    std::vector<float>& figures) {
    TestSetup one = setup;
    for (const float delta : rises) {
        one.m_noiseDelta = delta;
        const float gt = Compute(one, e).gt;
        if (delta > 0 && std::isfinite(gt)) {
            figures.push_back(gt);
        }
    }
}

// The figure with the NOAA pair around the test frequency (an observation's nearest
// reported values on each side), when that pair is not the one reported and has both values.
std::optional<FluxBracketing> BracketingFigure(const Evaluation& e) {
    const EvaluationInput& input = e.input;
    const std::int32_t f = input.setup.m_frequency;
    FluxInterval pair = BracketingFluxPair(f);
    if (input.fluxSource && input.fluxSource->observedUtc) {
        pair = ObservedFluxPair(input.fluxSfu, f, FluxPairRule::kBracketing).value_or(pair);
    }
    FluxBracketing b;
    b.pair = pair;
    b.lowSfu = input.fluxSfu[static_cast<std::size_t>(pair.lowIndex)];
    b.highSfu = input.fluxSfu[static_cast<std::size_t>(pair.highIndex)];
    if ((pair.lowIndex == e.fluxPair.lowIndex && pair.highIndex == e.fluxPair.highIndex) ||
        b.lowSfu <= 0 || b.highSfu <= 0) {
        return std::nullopt;
    }
    b.fluxSfu = InterpolateSolarFlux(f, pair.lowMHz, pair.highMHz, b.lowSfu, b.highSfu);
    b.gt = ComputeSolarGt(e.input.setup, pair, b.lowSfu, b.highSfu).gt;
    b.differenceDb = static_cast<double>(b.gt) - static_cast<double>(e.gt);
    if (!std::isfinite(b.gt)) {
        return std::nullopt;
    }
    return b;
}

// Type A by the GUM's law of propagation (5.1.2), in the linear rise the figure is a function
// of: u = |dG/dY| s(Y) / sqrt(n) at the figure's own rise. The spread of the readings' own
// G/Ts would blow up near Y = 1, where G/T goes as log(Y - 1), and leave out readings at or
// below 0 dB that have no G/T of their own.
std::optional<PropagatedReadings> PropagatedTypeA(const TestSetup& setup, const Evaluation& e,
                                                  const std::vector<float>& rises) {
    const std::size_t n = rises.size();
    if (n < 2) {
        return std::nullopt;
    }
    double mean = 0.0;
    for (const float d : rises) {
        mean += std::pow(10.0, 0.1 * d) / static_cast<double>(n);
    }
    double squares = 0.0;
    for (const float d : rises) {
        const double y = std::pow(10.0, 0.1 * d);
        squares += (y - mean) * (y - mean);
    }
    const double sY = std::sqrt(squares / static_cast<double>(n - 1));
    const double y = std::pow(10.0, 0.1 * static_cast<double>(setup.m_noiseDelta));
    // A central difference, a hundredth of (Y - 1) either side: G/T stays finite there.
    const double h = 0.01 * (y - 1.0);
    TestSetup side = setup;
    side.m_noiseDelta = static_cast<float>(10 * std::log10(y + h));
    const double above = Compute(side, e).gt;
    side.m_noiseDelta = static_cast<float>(10 * std::log10(y - h));
    const double below = Compute(side, e).gt;
    const double slope = (above - below) / (2 * h);
    if (!std::isfinite(slope)) {
        return std::nullopt;
    }
    return PropagatedReadings{std::fabs(slope) * sY, static_cast<int>(n)};
}

} // namespace

void Evaluate(Evaluation& e) {
    const EvaluationInput& input = e.input;
    if (e.input.noiseDeltasDb.empty()) {
        e.input.noiseDeltasDb.push_back(input.setup.m_noiseDelta);
    }
    const std::vector<float>& deltas = e.input.noiseDeltasDb;
    e.input.setup.m_noiseDelta = deltas.front();
    const TestSetup& setup = e.input.setup;

    e.lowElevation = setup.m_elevation <= msg::kLowElevationDeg;
    if (input.sky && BelowHorizon(*input.sky)) {
        e.error = EvaluationError::kBelowHorizon;
        return;
    }
    e.error = Undefined(setup, deltas);
    if (!e.Ok()) {
        return;
    }
    // From here on the setup holds the mean rise: the figure, the entry and the record.
    e.input.setup.m_noiseDelta = MeanRise(deltas);
    if (setup.m_source == kSourceSolar) {
        const FluxPairRule rule = input.fluxPairRule;
        e.fluxPair = FluxPairFor(rule, setup.m_frequency);
        e.fluxInterval = rule == FluxPairRule::kTable ? FluxIntervalFor(setup.m_frequency)
                                                      : e.fluxPair.highIndex;
        if (input.fluxSource && input.fluxSource->observedUtc) {
            e.fluxPair =
                ObservedFluxPair(input.fluxSfu, setup.m_frequency, rule).value_or(e.fluxPair);
        }
        const FluxInterval& pair = e.fluxPair;
        e.fluxLowSfu = input.fluxSfu[static_cast<std::size_t>(pair.lowIndex)];
        e.fluxHighSfu = input.fluxSfu[static_cast<std::size_t>(pair.highIndex)];
        if (e.fluxLowSfu == 0 || e.fluxHighSfu == 0) {
            e.missingFluxMHz = e.fluxLowSfu == 0 ? pair.lowMHz : pair.highMHz;
            e.error = EvaluationError::kMissingFlux;
            return;
        }
    }

    JudgementContext context;
    e.result = Compute(setup, e);
    e.gt = e.result.gt;
    if (!std::isfinite(e.gt)) {
        e.error = EvaluationError::kNotFinite;
        return;
    }
    if (setup.m_source == kSourceSolar && input.fluxPairRule == FluxPairRule::kTable) {
        e.fluxBracketing = BracketingFigure(e);
        if (e.fluxBracketing) {
            context.fluxBracketing =
                std::pair{e.fluxBracketing->pair.lowMHz, e.fluxBracketing->pair.highMHz};
            context.fluxBracketingDifferenceDb = e.fluxBracketing->differenceDb;
        }
    }
    std::optional<PublishedOpinion>& opinion = e.judged.published;
    opinion = PublishedSecondOpinion(setup, input.year, e.result);
    if (opinion && !std::isfinite(opinion->gt)) {
        opinion.reset();
    }

    // Type A from the readings, those typed or those measured beside the figure; the G/T of
    // each one that has one, to be shown.
    std::vector<float> readings = std::move(e.judged.budget.readings); // its memory, if any
    readings.clear();
    BudgetKnowledge known;
    const std::vector<float>& rises =
        !input.uncertaintyDeltasDb.empty() ? input.uncertaintyDeltasDb : deltas;
    if (rises.size() > 1) {
        ReadingFigures(setup, e, rises, readings);
        known.propagatedReadings = PropagatedTypeA(setup, e, rises);
    } else {
        readings.push_back(e.gt);
    }

    context.apertureCorrectionDb = e.result.apertureCorrectionDb;
    if (e.judged.published) {
        context.publishedDifferenceDb = e.judged.published->differenceDb;
    }
    if (setup.m_source == kSourceSolar) {
        // The file's issue time as the flux room read it (typed flux has none).
        if (!input.fluxFileTime.empty() && input.fluxSource) {
            context.fluxIssuedUtc = input.fluxSource->issuedUtc;
        }
        JudgeFluxSource(e, context);
        for (const ObservatoryAtFrequency& o : e.observatoryFlux) {
            known.observatoryFluxSfu.push_back(o.fluxSfu);
        }
        known.sunApertureA1 = e.result.steps.Value(Step::A1);
    }
    context.testTimeUtc = input.testTimeUtc;
    if (input.sky) {
        context.skyElevationDeg = input.sky->elevationDeg;
        if (setup.m_source != kSourceSolar) {
            context.sunSeparationDeg = input.sky->sunSeparationDeg;
        }
        if (setup.m_source == kSourceMoon && input.sky->moonDiameterDeg > 0) {
            e.moonDayDiameterGt = ComputeLunarGt(setup, input.sky->moonDiameterDeg).gt;
            known.moonDayAndClassicGt = std::pair<double, double>{*e.moonDayDiameterGt, e.gt};
        }
    }
    const double percent =
        input.sourceFluxPercent.value_or(SourceFluxUncertainty{}.For(setup.m_source));
    e.judged.budget = BudgetFor(std::move(readings), percent, known);

    if (input.requiredGt) {
        const double gt = e.gt;
        const double u = e.judged.budget.expandedDb;
        e.conformity =
            Conformity{*input.requiredGt, gt - u >= *input.requiredGt  ? Decision::kMeets
                                          : gt + u < *input.requiredGt ? Decision::kDoesNotMeet
                                                                       : Decision::kNotDecided};
    }
    // The slant path at the sky's own elevation when the sky gave it, not its whole degree.
    std::optional<double> pathElevationDeg;
    if (input.sky && std::find(input.sky->computed.begin(), input.sky->computed.end(),
                               "elevation") != input.sky->computed.end()) {
        pathElevationDeg = input.sky->elevationRefractedDeg;
    }
    if (setup.m_frequency > 0) {
        e.sefd = SefdOf(e.gt, setup.m_frequency, e.judged.budget.expandedDb);
    }
    e.gases = JudgeGases(setup, e.result, input.site ? input.site->heightM : 0.0, input.air,
                         pathElevationDeg);
    if (e.gases) {
        context.gasDifferenceDb = e.gases->differenceDb;
        context.gasElevationDeg = e.gases->elevationDeg;
    }

    // The weakest reading is the one to warn about.
    TestSetup weakest = setup;
    weakest.m_noiseDelta = *std::min_element(deltas.begin(), deltas.end());
    if (e.lowElevation) {
        e.judged.warnings.push_back(msg::kLowElevation);
    }
    if (input.uncertaintyDeltasDb.size() == 1) {
        e.judged.warnings.push_back(msg::kOneReadingNoTypeA);
    }
    for (std::string& warning : Warnings(weakest, context)) {
        e.judged.warnings.push_back(std::move(warning));
    }
}

void Evaluation::Clear() {
    std::vector<float> deltas = std::move(input.noiseDeltasDb);
    std::vector<float> readings = std::move(judged.budget.readings);
    // Built anew where it stands (an assignment from a new one moves every member: slower).
    std::destroy_at(this);
    std::construct_at(this);
    deltas.clear();
    readings.clear();
    input.noiseDeltasDb = std::move(deltas);
    judged.budget.readings = std::move(readings);
}

Sefd SefdOf(double gtDbK, double frequencyMHz, double expandedDb) {
    using namespace constants;
    const double wavelengthM = kSpeedOfLightSi / (frequencyMHz * 1e6);
    const double gOverT = std::pow(10.0, gtDbK / 10.0);
    Sefd s;
    s.jy = 8 * 3.14159265358979323846 * kBoltzmannSi / (wavelengthM * wavelengthM * gOverT) /
           kJanskyWm2Hz;
    s.dbJy = 10 * std::log10(s.jy);
    s.expandedDb = expandedDb;
    return s;
}

ComputationState StoredState(const Evaluation& e) {
    ComputationState state;
    state.m_fluxValue = e.input.fluxSfu;
    state.m_fluxInterval = e.fluxInterval;
    if (e.fluxInterval) {
        state.m_fluxPairIndex = {e.fluxPair.lowIndex, e.fluxPair.highIndex};
    }
    state.m_gt = e.gt;
    state.m_beamFactor = e.result.beamFactor;
    state.m_gtPending = 1;
    return state;
}

} // namespace qlr
