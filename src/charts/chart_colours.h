#pragma once

// The charts' colours, in one place: a palette whose colours stay apart for readers with
// the common colour-vision deficiencies, and legible on the light and the dark theme.

#include "gt/test_setup.h"

#include <QColor>
#include <array>

namespace qlr::charts::colours {

// One per observatory, in the order of the stations.
inline const std::array<QColor, kStationCount> kStations = {
    QColor(0xE6, 0x9F, 0x00), // orange
    QColor(0x56, 0xB4, 0xE9), // sky blue
    QColor(0x00, 0x9E, 0x73), // bluish green
    QColor(0x00, 0x72, 0xB2), // blue
    QColor(0xAA, 0x44, 0x99), // purple
};
// The power law a calculation used, and its flux at the test frequency.
inline const QColor kPowerLaw(0xD5, 0x5E, 0x00); // vermilion
inline const QColor kTestMarker(0xCC, 0x33, 0x11);

// One per source (Sun, Moon, Cas A) on the report chart.
inline const std::array<QColor, 3> kSources = {
    QColor(0xE6, 0x9F, 0x00), // Sun: orange
    QColor(0x00, 0x72, 0xB2), // Moon: blue
    QColor(0x00, 0x9E, 0x73), // Cas A: bluish green
};

// A hands-free test's live power: the trace, and the periods on the source behind it.
inline const QColor kPowerTrace(0x00, 0x72, 0xB2);   // blue
inline const QColor kOnSource(0xE6, 0x9F, 0x00, 70); // orange, faint

// How much of a colour an observatory not chosen keeps: faint, yet seen on a dark chart.
inline constexpr int kFaintAlpha = 120;

} // namespace qlr::charts::colours
