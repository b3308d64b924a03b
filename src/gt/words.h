#pragma once

// The words the command line takes and the JSON (gt, batch, the record) writes for the
// setup's choices, each list in the order of the setup's values: one table for every front
// end that names them.

#include "test_setup.h"

#include <array>

namespace qlr::words {

inline constexpr std::array<const char*, 3> kSources = {"sun", "moon", "cass-a"};
// As the report's text names the sources.
inline constexpr std::array<const char*, 3> kSourceLabels = {"SUN", "MOON", "CASS-A"};
inline constexpr std::array<const char*, 2> kAntennas = {"prime", "cassegrain"};
inline constexpr std::array<const char*, 2> kPolarizations = {"rhcp", "lhcp"};
inline constexpr std::array<const char*, 3> kTransmitters = {"on", "off", "none"};
inline constexpr std::array<const char*, kStationCount> kStations = {
    "learmonth", "san-vito", "sag-hill", "penticton", "palehua"};

} // namespace qlr::words
