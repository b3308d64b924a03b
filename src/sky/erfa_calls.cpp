/*
 * Thin wrappers that copy std::array vectors and matrices into the C arrays ERFA works on and copy
 * the results back. A caller first turns a UTC moment into TT and UT1, each a two-part Julian date
 * whose parts add up, split to keep precision. TT drives the ephemerides and precession-nutation,
 * UT1 the Earth's rotation. The celestial-to-intermediate matrix comes back in from the caller, so
 * an interpolated one serves as well.
 */
#include "erfa_calls.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace qlr::sky::erfa {
namespace {

Mat3 FromC(double m[3][3]) {
    Mat3 out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = m[i][j];
        }
    }
    return out;
}

} // namespace

bool UtcToTtAndUt1(int year, int month, int day, int hour, int minute, double second, double& tt1,
                   double& tt2, double& ut1, double& ut2) {
    double utc1 = 0;
    double utc2 = 0;
    // A positive status is only a warning, such as a year too far past the leap-second table, and
    // goes on; a negative one returns before any output is written.
    if (eraDtf2d("UTC", year, month, day, hour, minute, second, &utc1, &utc2) < 0) {
        return false;
    }
    double tai1 = 0;
    double tai2 = 0;
    if (eraUtctai(utc1, utc2, &tai1, &tai2) < 0 || eraTaitt(tai1, tai2, &tt1, &tt2) != 0) {
        return false;
    }
    // UT1 - UTC stays below 0.9 s: taken as zero.
    return eraUtcut1(utc1, utc2, 0.0, &ut1, &ut2) >= 0;
}

Mat3 CelestialToIntermediate(double tt1, double tt2) {
    double m[3][3];
    eraC2i00b(tt1, tt2, m);
    return FromC(m);
}

Mat3 CelestialToTerrestrial(const Mat3& celestialToIntermediate, double tt1, double tt2, double ut1,
                            double ut2) {
    double c2i[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            c2i[i][j] =
                celestialToIntermediate[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        }
    }
    double pom[3][3];
    // With the pole at zero, only the tiny TIO locator s' is left in this matrix.
    eraPom00(0.0, 0.0, eraSp00(tt1, tt2), pom);
    double m[3][3];
    eraC2tcio(c2i, eraEra00(ut1, ut2), pom, m);
    return FromC(m);
}

Mat3 BiasPrecessionNutation(double tt1, double tt2) {
    double m[3][3];
    eraPnm06a(tt1, tt2, m);
    return FromC(m);
}

EarthState Earth(double tt1, double tt2) {
    double pvh[2][3];
    double pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb); // status 1 (outside 1900-2100) still gives a position
    EarthState e{};
    for (std::size_t i = 0; i < 3; ++i) {
        e.heliocentric[i] = pvh[0][i];
        e.heliocentricVelocity[i] = pvh[1][i];
        e.barycentricVelocity[i] = pvb[1][i];
    }
    return e;
}

MoonState Moon(double tt1, double tt2) {
    double pv[2][3];
    eraMoon98(tt1, tt2, pv);
    return {{pv[0][0], pv[0][1], pv[0][2]}, {pv[1][0], pv[1][1], pv[1][2]}};
}

Vec3 Aberration(const Vec3& direction, const Vec3& velocityC, double sunDistanceAu) {
    double pnat[3] = {direction[0], direction[1], direction[2]};
    double v[3] = {velocityC[0], velocityC[1], velocityC[2]};
    // eraAb takes the reciprocal Lorentz factor: at the Earth's 1e-4 of c, v2 is 1e-8 and the root
    // about 0.999999995.
    const double v2 = eraPdp(v, v);
    double ppr[3];
    eraAb(pnat, v, sunDistanceAu, std::sqrt(1.0 - v2), ppr);
    return {ppr[0], ppr[1], ppr[2]};
}

Vec3 GeodeticToGeocentric(double longitudeRad, double latitudeRad, double heightM) {
    double xyz[3] = {0, 0, 0};
    eraGd2gc(ERFA_WGS84, longitudeRad, latitudeRad, heightM, xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

void RefractionConstants(double pressureHpa, double temperatureC, double humidity,
                         double wavelengthUm, double& a, double& b) {
    eraRefco(pressureHpa, temperatureC, humidity, wavelengthUm, &a, &b);
}

double Separation(const Vec3& a, const Vec3& b) {
    double pa[3] = {a[0], a[1], a[2]};
    double pb[3] = {b[0], b[1], b[2]};
    // Lengths do not matter: the angle comes from the cross and dot products, which also keeps
    // small angles accurate.
    return eraSepp(pa, pb);
}

} // namespace qlr::sky::erfa
