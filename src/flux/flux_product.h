#pragma once

// Which NOAA product a flux file is, from its ":Product:" line. Every flux file is
// recognised before it is read: a file of another kind read through the current-indices
// column windows gives plausible but wrong numbers (a 7-day table read that way gave a
// G/T 10 dB too high).

#include <string_view>

namespace qlr {

enum class FluxProduct {
    kUnknown,
    kCurrentIndices, // "Current Space Weather Indices" (curind.txt)
    kSolarRadioData, // "Solar Radio Data" (7day_rad.txt, 45day_rad.txt, solar_radio_flux.txt)
};

namespace msg {
inline constexpr char kNotAFluxFile[] = "not a NOAA current-indices or solar radio data file";
}

FluxProduct RecognizeFluxProduct(std::string_view text);

// "current-indices" / "solar-radio-data", as the command line and JSON name them.
std::string_view FluxProductName(FluxProduct product);

} // namespace qlr
