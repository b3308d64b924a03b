#pragma once

// The flux of a test from a NOAA file of either product: the six values, where they came
// from, and (radio data) every observatory's values of that day.

#include "flux_file.h"
#include "gt/flux_source.h"
#include "radio_data.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

inline constexpr std::int32_t kNearestStation = -1;

struct FluxChoice {
    std::string error; // empty when the values were chosen
    FluxSource source;
    std::array<FluxEntry, kFluxCount> entries;
    std::vector<ObservatoryFlux> observatories;
    std::string fluxFileTime; // for the report's "Flux file time" line
};

// The values of a day (default: the day of the test's time) and an observatory (or the
// one whose observation is nearest in time to the test and has both values of the test
// frequency's interval; ties in the order of the stations).
FluxChoice ChooseRadioFlux(const RadioData& data, std::optional<std::int64_t> dayNumber,
                           std::int32_t station, std::int64_t testTimeUtc,
                           std::int32_t frequencyMHz);

// Any NOAA flux file: recognised by its product first. A current-indices file is read as
// ever (its issue time as the source); day and nearest apply to radio data only.
FluxChoice ChooseFlux(std::string_view text, std::optional<std::int64_t> dayNumber,
                      std::int32_t station, std::int64_t testTimeUtc, std::int32_t frequencyMHz);

// The six entries of one observatory's column on a day.
std::array<FluxEntry, kFluxCount> RadioEntries(const RadioData& data, const RadioDay& day,
                                               int column);

} // namespace qlr
