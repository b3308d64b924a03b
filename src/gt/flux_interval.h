#pragma once

#include "test_setup.h"

#include <cstdint>

namespace qlr {

// The pair of NOAA frequencies whose flux values bracket a solar test frequency.
struct FluxInterval {
    std::int32_t lowIndex;  // index into the flux arrays
    std::int32_t highIndex; // lowIndex + 1
    std::int32_t lowMHz;
    std::int32_t highMHz;
};

inline constexpr std::int32_t kFluxIntervalCount = 5;

// The interval (1..5) for a test frequency in MHz. Frequencies up to 2750, zero and
// negative ones included, use interval 1; above 20000 MHz the top pair is extrapolated
// (interval 5), so a result never depends on an earlier calculation.
std::int32_t FluxIntervalFor(std::int32_t frequencyMHz);

// Sets state.m_fluxInterval for a solar calculation at the given frequency.
void SelectFluxInterval(ComputationState& state, std::int32_t frequencyMHz);

// Frequencies and array indices of interval 1..5.
FluxInterval FluxIntervalPair(std::int32_t interval);

} // namespace qlr
