/*
 * Picks which two of the NOAA flux values a solar G/T is interpolated from. A rule turns the test
 * frequency into an interval, by fixed limits or by the neighbouring frequencies, and the interval
 * becomes a pair of table indices with their MHz. For observed data, that pair is kept if both
 * values are present; otherwise the nearest reported values around the frequency replace it.
 */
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
    // Limits are inclusive: 12000 MHz is still interval 4, 12001 is 5.
    if (frequencyMHz <= 12000) {
        return 4;
    }
    return 5;
}

void SelectFluxInterval(ComputationState& state, std::int32_t frequencyMHz) {
    state.m_fluxInterval = FluxIntervalFor(frequencyMHz);
}

FluxInterval FluxIntervalPair(std::int32_t interval) {
    // Interval n covers indices n - 1 and n, so highIndex equals the interval number; Evaluate
    // relies on this under the bracketing rule.
    assert(interval >= 1 && interval <= kFluxIntervalCount);
    const std::int32_t low = interval - 1;
    return FluxInterval{low, low + 1, kFluxFrequenciesMHz[static_cast<std::size_t>(low)],
                        kFluxFrequenciesMHz[static_cast<std::size_t>(low + 1)]};
}

FluxInterval BracketingFluxPair(std::int32_t frequencyMHz) {
    std::int32_t low = 0;
    // Stopping one short of the last index keeps low + 1 inside the table; frequencies beyond
    // either end get the outermost pair.
    for (std::int32_t i = 1; i + 1 < kFluxCount; ++i) {
        if (kFluxFrequenciesMHz[static_cast<std::size_t>(i)] <= frequencyMHz) {
            low = i;
        }
    }
    return FluxIntervalPair(low + 1);
}

FluxInterval FluxPairFor(FluxPairRule rule, std::int32_t frequencyMHz) {
    return rule == FluxPairRule::kBracketing ? BracketingFluxPair(frequencyMHz)
                                             : FluxIntervalPair(FluxIntervalFor(frequencyMHz));
}

std::optional<FluxInterval> ObservedFluxPair(const std::array<std::int32_t, kFluxCount>& fluxSfu,
                                             std::int32_t frequencyMHz, FluxPairRule rule) {
    const FluxInterval own = FluxPairFor(rule, frequencyMHz);
    if (fluxSfu[static_cast<std::size_t>(own.lowIndex)] > 0 &&
        fluxSfu[static_cast<std::size_t>(own.highIndex)] > 0) {
        return own;
    }
    // low <= f < high; then, for a test on the top reported frequency, low < f <= high.
    for (const bool onLow : {true, false}) {
        // -1 means no reported value on that side; if one stays so in both passes, the result is
        // nullopt.
        int low = -1;
        int high = -1;
        for (int i = 0; i < kFluxCount; ++i) {
            const std::int32_t mhz = kFluxFrequenciesMHz[static_cast<std::size_t>(i)];
            if (fluxSfu[static_cast<std::size_t>(i)] <= 0) {
                continue;
            }
            // With ascending frequencies, low keeps the last match and high the first, hence the
            // nearest on each side.
            if (onLow ? mhz <= frequencyMHz : mhz < frequencyMHz) {
                low = i;
            } else if (high < 0) {
                high = i;
            }
        }
        if (low >= 0 && high >= 0) {
            return FluxInterval{low, high, kFluxFrequenciesMHz[static_cast<std::size_t>(low)],
                                kFluxFrequenciesMHz[static_cast<std::size_t>(high)]};
        }
    }
    return std::nullopt;
}

} // namespace qlr
