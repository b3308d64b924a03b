#pragma once

// The sky at a test, as the evaluation takes it: the source's place seen from the
// station, the Moon's phase, distance and size, and how far the Sun stands from the
// source. Computed elsewhere (from the station and the clock); plain numbers here.

#include <string>
#include <vector>

namespace qlr {

struct SkyFigures {
    double azimuthDeg = 0;            // the source's, from north through east
    double elevationDeg = 0;          // geometric
    double elevationRefractedDeg = 0; // with radio refraction
    double moonFraction = 0;
    double moonDistanceKm = 0;
    double moonDiameterDeg = 0;
    double sunSeparationDeg = 0; // the Sun from the source (Moon or Cas A); 0 for the Sun
    // Inputs the test took from the sky rather than as typed: "elevation", "moon_fraction".
    std::vector<std::string> computed;
};

} // namespace qlr
