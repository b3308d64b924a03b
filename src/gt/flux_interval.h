#pragma once

#include "test_setup.h"

#include <array>
#include <cstdint>
#include <optional>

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

// The pair of one observation, which may lack a value of its interval (an observatory
// reports only some frequencies): the interval's pair when both values are there (> 0),
// otherwise the nearest frequencies with a value on each side of the test frequency (2695
// and 4995 MHz for 3000 MHz); nullopt when no two values bracket it.
std::optional<FluxInterval> ObservedFluxPair(const std::array<std::int32_t, kFluxCount>& fluxSfu,
                                             std::int32_t frequencyMHz);

} // namespace qlr
