#include "flux_interval.h"

#include <cassert>

namespace qlr {

std::int32_t FluxIntervalFor(std::int32_t frequencyMHz) {
    // Upper ends of intervals 1..4; the boundaries sit between the NOAA frequencies
    // rather than on them.
    if (frequencyMHz <= 2750) {
        return 1;
    }
    if (frequencyMHz <= 3690) {
        return 2;
    }
    if (frequencyMHz <= 6900) {
        return 3;
    }
    if (frequencyMHz <= 12000) {
        return 4;
    }
    return 5;
}

void SelectFluxInterval(ComputationState& state, std::int32_t frequencyMHz) {
    state.m_fluxInterval = FluxIntervalFor(frequencyMHz);
}

FluxInterval FluxIntervalPair(std::int32_t interval) {
    assert(interval >= 1 && interval <= kFluxIntervalCount);
    const std::int32_t low = interval - 1;
    return FluxInterval{low, low + 1, kFluxFrequenciesMHz[static_cast<std::size_t>(low)],
                        kFluxFrequenciesMHz[static_cast<std::size_t>(low + 1)]};
}

} // namespace qlr
