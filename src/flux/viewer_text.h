#pragma once

#include <string>
#include <string_view>

namespace qlr {

inline constexpr char kNoDataAvailable[] = "No data available";

// The beginning of a NOAA file as the viewer shows it: up to 19 pieces, each running up
// to and including the next LF but at most 100 characters, an ending LF written as CR LF.
std::string NoaaViewerText(std::string_view file);

} // namespace qlr
