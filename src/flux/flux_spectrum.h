#pragma once

// What the solar flux spectrum shows: the six values of every observatory of one NOAA
// file, the power-law segment a solar calculation used and the flux it read at the test
// frequency. Pure data; the chart only draws it.

#include "flux_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

struct SpectrumPoint {
    double frequencyMHz = 0;
    double fluxSfu = 0;
};

struct StationSpectrum {
    std::int32_t station = 0;
    std::string name;
    std::vector<SpectrumPoint> points;    // the values found, in frequency order
    std::vector<std::int32_t> missingMHz; // "no data" frequencies
};

// The pair of flux values a solar calculation interpolated between, its frequency and
// the flux the calculation read there.
struct SolarSegment {
    SpectrumPoint low;
    SpectrumPoint high;
    double testFrequencyMHz = 0;
    double testFluxSfu = 0;
    std::string source; // whose values: the observatory's name, or "typed flux"
};

struct FluxSpectrum {
    std::string timeStamp;
    std::int32_t selected = 0;
    std::array<StationSpectrum, kStationCount> stations;
    std::optional<SolarSegment> segment;
    std::optional<SpectrumPoint> marker; // the test frequency and the interpolated flux
};

// From a NOAA file of either product: a current-indices file's one table, or a radio data
// file's day (by default its latest). A file of another kind shows nothing.
FluxSpectrum BuildFluxSpectrum(std::string_view fileText, std::int32_t selectedStation,
                               const std::optional<SolarSegment>& segment,
                               std::optional<std::int64_t> radioDay = std::nullopt);

} // namespace qlr
