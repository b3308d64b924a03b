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

// Which pair a solar test takes: the interval table's (the reported figure by default, as
// stored reports have it), or the two NOAA frequencies around the test frequency (8800 and
// 15400 MHz at 12 GHz, where the table extrapolates from 4995 and 8800).
enum class FluxPairRule { kTable, kBracketing };
inline constexpr std::array<const char*, 2> kFluxPairRuleNames = {"table", "bracketing"};

// The NOAA frequencies around a test frequency: the highest at or below it and the next
// (the lowest pair below 1415 MHz, the highest above 15400: extrapolated).
FluxInterval BracketingFluxPair(std::int32_t frequencyMHz);

// The rule's pair for a test frequency.
FluxInterval FluxPairFor(FluxPairRule rule, std::int32_t frequencyMHz);

// The pair of one observation, which may lack a value of its rule's pair (an observatory
// reports only some frequencies): the rule's pair when both values are there (> 0),
// otherwise the nearest frequencies with a value on each side of the test frequency (2695
// and 4995 MHz for 3000 MHz); nullopt when no two values bracket it.
std::optional<FluxInterval> ObservedFluxPair(const std::array<std::int32_t, kFluxCount>& fluxSfu,
                                             std::int32_t frequencyMHz,
                                             FluxPairRule rule = FluxPairRule::kTable);

} // namespace qlr
