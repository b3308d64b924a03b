/*
 * Takes one test from the form's raw texts to a pending G/T figure. The flux texts become numbers
 * first, then the setup is checked for choices still to be made, then Evaluate computes and its
 * error code is turned into a stop message. The flux numbers and interval in the state may change
 * even when the command stops; the figure and beam factor change on success alone.
 */
#include "calculate.h"

#include "conversions.h"
#include "messages.h"

namespace qlr {

CalculateOutcome RunCalculate(EvaluationInput input, ComputationState& state) {
    CalculateOutcome outcome;
    const TestSetup& setup = input.setup;
    RefreshFluxValues(setup.m_fluxText, state.m_fluxValue);
    input.fluxSfu = state.m_fluxValue;

    outcome.lowElevationWarning = setup.m_elevation <= msg::kLowElevationDeg;
    if (!setup.m_polarizationSet) {
        outcome.stopMessage = msg::kSelectPolarization;
        return outcome;
    }
    if (setup.m_antennaId.empty()) {
        outcome.stopMessage = msg::kEnterAntennaId;
        return outcome;
    }
    if (!setup.m_transmitterSet) {
        outcome.stopMessage = msg::kSelectTransmitter;
        return outcome;
    }

    // setup refers into input, which is moved from here, so neither may be read below; e.input
    // serves instead.
    Evaluation e = Evaluate(std::move(input));
    // Recorded ahead of the error switch, so a stop such as missing flux can still highlight the
    // two fields concerned.
    if (e.fluxInterval) {
        state.m_fluxInterval = e.fluxInterval;
        state.m_fluxPairIndex = {e.fluxPair.lowIndex, e.fluxPair.highIndex};
        outcome.highlightInterval = e.fluxInterval;
    }
    // There is no default: an error value without a case here would fall through and be stored as
    // a success.
    switch (e.error) {
    case EvaluationError::kNone:
        break;
    case EvaluationError::kNoiseDeltaNotPositive:
        outcome.stopMessage = msg::kNoiseDeltaNotPositive;
        return outcome;
    case EvaluationError::kFrequencyNotPositive:
        outcome.stopMessage = msg::kFrequencyNotPositive;
        return outcome;
    case EvaluationError::kSizeNotPositive:
        outcome.stopMessage = msg::kSizeNotPositive;
        return outcome;
    case EvaluationError::kElevationNotPositive:
        outcome.stopMessage = msg::kElevationNotPositive;
        return outcome;
    case EvaluationError::kMoonFractionOutside:
        outcome.stopMessage = msg::kMoonFractionOutside;
        return outcome;
    case EvaluationError::kMissingFlux:
        outcome.stopMessage = msg::kEnterFlux;
        return outcome;
    case EvaluationError::kNotFinite:
        outcome.stopMessage = msg::kGtNotFinite;
        return outcome;
    case EvaluationError::kBelowHorizon:
        outcome.stopMessage = BelowHorizonMessage(e.input.sky->elevationDeg);
        return outcome;
    }
    // These reads must come before e is moved into the outcome.
    state.m_gt = e.gt;
    state.m_beamFactor = e.result.beamFactor;
    state.m_gtPending = 1;
    outcome.evaluation = std::move(e);
    return outcome;
}

} // namespace qlr
