#pragma once

// The few ERFA routines the sky needs, behind const-correct signatures: ERFA's own header
// takes input arrays as non-const pointers, and only erfa_calls.cpp includes it.

#include <array>

namespace qlr::sky::erfa {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Two-part Julian dates of a UTC moment in TT and UT1 (UT1 taken as UTC); false when the
// date is outside what the leap-second table can convert.
bool UtcToTtAndUt1(int year, int month, int day, int hour, int minute, double second, double& tt1,
                   double& tt2, double& ut1, double& ut2);

// Celestial (GCRS) to intermediate (CIRS) matrix, IAU 2000B nutation: its 1 mas stands far
// below the figures' last digit.
Mat3 CelestialToIntermediate(double tt1, double tt2);
// Celestial to terrestrial (ITRS) from that matrix, the Earth rotation angle at UT1 and
// polar motion zero.
Mat3 CelestialToTerrestrial(const Mat3& celestialToIntermediate, double tt1, double tt2, double ut1,
                            double ut2);
// GCRS to the true equator and equinox of date (bias, precession and nutation).
Mat3 BiasPrecessionNutation(double tt1, double tt2);

// The Earth's heliocentric position (au) and velocity (au/day), and its barycentric
// velocity (au/day), GCRS axes.
struct EarthState {
    Vec3 heliocentric;
    Vec3 heliocentricVelocity;
    Vec3 barycentricVelocity;
};
EarthState Earth(double tt1, double tt2);
// The Moon's geocentric position (au) and velocity (au/day), GCRS axes.
struct MoonState {
    Vec3 position;
    Vec3 velocity;
};
MoonState Moon(double tt1, double tt2);
// Stellar aberration of a unit direction for an observer moving at v (units of c).
Vec3 Aberration(const Vec3& direction, const Vec3& velocityC, double sunDistanceAu);

// Geocentric position (m) of a place on the WGS84 ellipsoid.
Vec3 GeodeticToGeocentric(double longitudeRad, double latitudeRad, double heightM);

// Refraction constants A and B (radians) of the model A tan z + B tan^3 z.
void RefractionConstants(double pressureHpa, double temperatureC, double humidity,
                         double wavelengthUm, double& a, double& b);

// Angle (radians) between two directions.
double Separation(const Vec3& a, const Vec3& b);

} // namespace qlr::sky::erfa
