#pragma once

// Where a test's solar flux came from: which NOAA product, issued when, which day and
// observatory, observed when. The evaluation ages the flux from it and the front ends show
// it beside every solar figure.

#include "test_setup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qlr {

struct FluxSource {
    std::string product;                     // "current-indices" or "solar-radio-data"
    std::string issued;                      // the file's issue time as it stands
    std::optional<std::int64_t> issuedUtc;   // seconds since 1970, when readable
    std::optional<std::int64_t> dayNumber;   // radio data: days since 1970 of the values
    std::int32_t station = -1;               // FluxStation
    std::optional<std::int64_t> observedUtc; // radio data: the observation's time
};

// One observatory's six values of the same day, for the check that they agree.
struct ObservatoryFlux {
    std::int32_t station = -1;
    std::array<std::int32_t, kFluxCount> fluxSfu{}; // 0 = no value
};

// The same observatory's flux interpolated at the test frequency.
struct ObservatoryAtFrequency {
    std::int32_t station = -1;
    double fluxSfu = 0.0;
};

} // namespace qlr
