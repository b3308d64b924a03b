#pragma once

#include <array>

namespace qlr {

// Preset identifiers offered beside the antenna ID field, in list order.
inline constexpr std::array<const char*, 10> kPresetAntennaIds = {
    "KVN-SITA01", "KVN-SITA02", "KVN-SITB01", "KVN-SITB02", "KVN-SITC01",
    "KVN-SITC02", "ORLR-ANA",   "ORLR-ANB",   "ORLR-AN1",   "ORLR-AN2",
};

} // namespace qlr
