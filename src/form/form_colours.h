#pragma once

// The form's colours, 0xRRGGBB.

#include <cstdint>

namespace qlr::colours {

inline constexpr std::uint32_t kLightGrey = 0xDDDDDD; // behind a field the source ignores
inline constexpr std::uint32_t kMidGrey = 0xAAAAAA;   // text of such a field
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kLightYellow = 0xFFFF90; // flux fields the Sun used
inline constexpr std::uint32_t kGreen = 0x00FF00;       // behind a fresh G/T

} // namespace qlr::colours
