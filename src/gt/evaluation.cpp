#include "evaluation.h"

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

float Mean(const std::vector<float>& values) {
    const double sum =
        std::accumulate(values.begin(), values.end(), 0.0, [](double s, float v) { return s + v; });
    return static_cast<float>(sum / static_cast<double>(values.size()));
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

bool BelowHorizon(const SkyFigures& sky) {
    return !(sky.elevationDeg >= msg::kMinSkyElevationDeg);
}

std::string BelowHorizonMessage(double elevationDeg) {
    // Two decimals, rounded down: 0.996 is "0.99", never the limit itself.
    const std::string shown = FormatC("%.2f", std::floor(elevationDeg * 100.0) / 100.0);
    return FormatC(msg::kBelowHorizonFormat, shown.c_str(), msg::kMinSkyElevationDeg);
}

Evaluation Evaluate(EvaluationInput in) {
    Evaluation e;
    e.input = std::move(in);
    Evaluate(e);
    return e;
}

void Evaluate(Evaluation& e) {
    const EvaluationInput& input = e.input;
    if (e.input.noiseDeltasDb.empty()) {
        e.input.noiseDeltasDb.push_back(input.setup.m_noiseDelta);
    }
    const std::vector<float>& deltas = e.input.noiseDeltasDb;
    e.input.setup.m_noiseDelta = deltas.front();
    const TestSetup& setup = e.input.setup; // with the first reading

    e.lowElevation = setup.m_elevation <= msg::kLowElevationDeg;
    if (input.sky && BelowHorizon(*input.sky)) {
        e.error = EvaluationError::kBelowHorizon;
        return;
    }
    if (std::any_of(deltas.begin(), deltas.end(), [](float d) { return !(d > 0); })) {
        e.error = EvaluationError::kNoiseDeltaNotPositive;
        return;
    }
    if (setup.m_source == kSourceSolar) {
        e.fluxInterval = FluxIntervalFor(setup.m_frequency);
        e.fluxPair = FluxIntervalPair(e.fluxInterval);
        if (input.fluxSource && input.fluxSource->observedUtc) {
            e.fluxPair = ObservedFluxPair(input.fluxSfu, setup.m_frequency).value_or(e.fluxPair);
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

    // Each reading's G/T and its published counterpart; the figure is their mean. The
    // published model's opinion is held where the judgement keeps it.
    e.result = Compute(setup, e);
    std::vector<float> readings = std::move(e.judged.budget.readings); // its memory, if any
    readings.clear();
    std::optional<PublishedOpinion>& opinion = e.judged.published;
    opinion = PublishedSecondOpinion(setup, input.year, e.result);
    double publishedSum = opinion ? opinion->gt : 0.0; // in the order of the readings
    readings.push_back(e.result.gt);
    std::optional<TestSetup> other; // a later reading's setup
    for (std::size_t i = 1; i < deltas.size(); ++i) {
        if (!other) {
            other = setup;
        }
        other->m_noiseDelta = deltas[i];
        const GtResult ours = Compute(*other, e);
        readings.push_back(ours.gt);
        if (opinion) {
            publishedSum += PublishedSecondOpinion(*other, input.year, ours)->gt;
        }
    }
    e.gt = readings.size() == 1 ? readings.front() : Mean(readings);
    if (!std::all_of(readings.begin(), readings.end(), [](float g) { return std::isfinite(g); }) ||
        !std::isfinite(e.gt)) {
        opinion.reset();
        e.error = EvaluationError::kNotFinite;
        return;
    }
    if (opinion) {
        // The published model's figure from the same readings as ours.
        if (readings.size() > 1) {
            opinion->gt = static_cast<float>(publishedSum / static_cast<double>(readings.size()));
            opinion->gtExact = opinion->gt;
        }
        opinion->differenceDb = static_cast<double>(opinion->gt) - static_cast<double>(e.gt);
        if (!std::isfinite(opinion->gt)) {
            opinion.reset();
        }
    }

    const double percent =
        input.sourceFluxPercent.value_or(SourceFluxUncertainty{}.For(setup.m_source));
    // The readings' figures, or those of the readings measured beside them.
    std::vector<float> budgetReadings;
    if (input.uncertaintyDeltasDb.empty()) {
        budgetReadings = std::move(readings);
    } else {
        for (const float delta : input.uncertaintyDeltasDb) {
            TestSetup one = setup;
            one.m_noiseDelta = delta;
            const float gt = Compute(one, e).gt;
            if (delta > 0 && std::isfinite(gt)) {
                budgetReadings.push_back(gt);
            }
        }
    }
    e.judged.budget = BudgetFor(std::move(budgetReadings), percent);

    JudgementContext context;
    context.apertureCorrectionDb = e.result.apertureCorrectionDb;
    if (e.judged.published) {
        context.publishedDifferenceDb = e.judged.published->differenceDb;
    }
    if (setup.m_source == kSourceSolar) {
        context.fluxFileTime = input.fluxFileTime;
        JudgeFluxSource(e, context);
    }
    context.testTimeUtc = input.testTimeUtc;
    if (input.sky) {
        context.skyElevationDeg = input.sky->elevationDeg;
        if (setup.m_source != kSourceSolar) {
            context.sunSeparationDeg = input.sky->sunSeparationDeg;
        }
        if (setup.m_source == kSourceMoon && input.sky->moonDiameterDeg > 0) {
            TestSetup one = setup;
            std::vector<float> figures;
            for (const float delta : deltas) {
                one.m_noiseDelta = delta;
                figures.push_back(ComputeLunarGt(one, input.sky->moonDiameterDeg).gt);
            }
            e.moonDayDiameterGt = figures.size() == 1 ? figures.front() : Mean(figures);
        }
    }
    // The weakest reading is the one to warn about.
    const float weakestDelta = *std::min_element(deltas.begin(), deltas.end());
    std::optional<TestSetup> weakest;
    if (weakestDelta != setup.m_noiseDelta) {
        weakest = setup;
        weakest->m_noiseDelta = weakestDelta;
    }
    if (e.lowElevation) {
        e.judged.warnings.push_back(msg::kLowElevation);
    }
    for (std::string& warning : Warnings(weakest ? *weakest : setup, context)) {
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
