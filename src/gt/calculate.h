#pragma once

// The checks behind "Calculate G/T", free of any window: the form reads itself into the
// input, calls RunCalculate and then shows what the outcome says, in this order: the
// low-elevation warning, the flux highlight, the stop message. The figure itself comes
// from Evaluate, as for every other front end.

#include "evaluation.h"
#include "test_setup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qlr {

struct CalculateOutcome {
    // Elevation at or below 10 degrees: warn, then go on.
    bool lowElevationWarning = false;
    // Solar only: the interval whose two flux fields are highlighted (1..5); 0 = none.
    std::int32_t highlightInterval = 0;
    // When not empty, the command stopped here: m_gt and m_gtPending are unchanged.
    std::string stopMessage;
    // The evaluation, when the command computed a figure.
    std::optional<Evaluation> evaluation;
};

// Refreshes the flux numbers from the setup's texts, runs the form's checks in their
// order and, when they pass, evaluates the test and stores its G/T as pending. The input's
// fluxSfu is taken from the refreshed numbers; its other fields (year, uncertainty, flux
// file time, test time) are the caller's.
CalculateOutcome RunCalculate(EvaluationInput input, ComputationState& state);

} // namespace qlr
