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
    std::string error;       // empty when the values were chosen
    bool dayMissing = false; // the error: the file does not hold the day
    FluxSource source;
    std::array<FluxEntry, kFluxCount> entries;
    std::vector<ObservatoryFlux> observatories;
    std::string fluxFileTime; // for the report's "Flux file time" line
};

// Every column of the file is an observation (an observatory at a UTC time of a day). A
// station: its observation nearest the test's time on the day (default: the test's day)
// that gives the test frequency a pair (ObservedFluxPair). kNearestStation: the observation
// nearest the test's time that gives a pair, in the whole file unless a day is given; ties
// in the order of the stations, then the earlier.
FluxChoice ChooseRadioFlux(const RadioData& data, std::optional<std::int64_t> dayNumber,
                           std::int32_t station, std::int64_t testTimeUtc,
                           std::int32_t frequencyMHz);

// A station's values of a day to show: its observation nearest its local noon that has a
// value (Penticton's 2000 UTC one), else the nearest.
FluxChoice ChooseRadioDayValues(const RadioData& data, std::int64_t dayNumber,
                                std::int32_t station);

// Any NOAA flux file: recognised by its product first. A current-indices file is read as
// ever (its issue time as the source); day and nearest apply to radio data only.
FluxChoice ChooseFlux(std::string_view text, std::optional<std::int64_t> dayNumber,
                      std::int32_t station, std::int64_t testTimeUtc, std::int32_t frequencyMHz);

// The six entries of one observatory's column on a day.
std::array<FluxEntry, kFluxCount> RadioEntries(const RadioData& data, const RadioDay& day,
                                               int column);

} // namespace qlr
