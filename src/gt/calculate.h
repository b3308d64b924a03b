#pragma once

// The checks and computation behind "Calculate G/T", free of any window: the form reads
// itself into the setup, calls RunCalculate and then shows what the outcome says, in
// this order: the low-elevation warning, the flux highlight, the stop message.

#include "test_setup.h"

#include <cstdint>

namespace qlr {

struct CalculateOutcome {
    // Elevation at or below 10 degrees: warn, then go on.
    bool lowElevationWarning = false;
    // Solar only: the interval whose two flux fields are highlighted (1..5); 0 = none.
    std::int32_t highlightInterval = 0;
    // When set, the command stopped here: m_gt and m_gtPending are unchanged.
    const char* stopMessage = nullptr;
};

// Refreshes the flux numbers from their texts, runs the checks in the form's order and,
// when they pass, computes the G/T of the selected source and marks it pending.
// year is the Cass-A year, read from the UTC stamp by the caller.
CalculateOutcome RunCalculate(const TestSetup& setup, ComputationState& state, std::int32_t year);

} // namespace qlr
