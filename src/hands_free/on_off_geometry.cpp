// Where the antenna points in a hands-free test: the beam, the deadband, the off position,
// distances on the sky and on the rotator's axes.

#include "on_off_run.h"

#include <algorithm>
#include <cmath>

namespace qlr::hands_free {
namespace {

constexpr double kSpeedOfLight = 299792458.0; // m/s
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

} // namespace

double Wrap360(double azimuthDeg) {
    const double wrapped = std::fmod(azimuthDeg, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

double AxisDistanceDeg(const Pointed& a, const Pointed& b) {
    const double az = std::fabs(Wrap360(a.azimuthDeg - b.azimuthDeg + 180.0) - 180.0);
    return std::max(az, std::fabs(a.elevationDeg - b.elevationDeg));
}

double DefaultDeadbandDeg(double beamwidthDeg) {
    return std::min(kDeadbandBeams * beamwidthDeg, kDeadbandMaxDeg);
}

double Plan::Deadband() const {
    return deadbandDeg > 0 ? deadbandDeg : DefaultDeadbandDeg(beamwidthDeg);
}

double BeamwidthDeg(double beamFactor, double frequencyMHz, double diameterM) {
    return beamFactor * kSpeedOfLight / (frequencyMHz * 1e6) / diameterM;
}

double SeparationDeg(const Pointed& a, const Pointed& b) {
    // The haversine form: exact for the thousandths of a degree a narrow beam needs.
    const double el1 = a.elevationDeg * kDegToRad;
    const double el2 = b.elevationDeg * kDegToRad;
    const double dEl = el2 - el1;
    const double dAz = (b.azimuthDeg - a.azimuthDeg) * kDegToRad;
    const double h = std::sin(dEl / 2) * std::sin(dEl / 2) +
                     std::cos(el1) * std::cos(el2) * std::sin(dAz / 2) * std::sin(dAz / 2);
    return 2 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) / kDegToRad;
}

OffPosition OffSource(const Pointed& source, int cycle, const Plan& plan) {
    const bool plus = cycle % 2 == 0;
    const double offset = plan.offBeamwidths * plan.beamwidthDeg;
    if (source.elevationDeg > kOffInElevationAbove) {
        // Near the zenith an azimuth offset would take the antenna round: off in elevation,
        // below the source when above it would pass the zenith.
        const bool up = plus && source.elevationDeg + offset <= 90.0;
        return {{Wrap360(source.azimuthDeg), source.elevationDeg + (up ? offset : -offset)},
                up ? kOffSides[2] : kOffSides[3]};
    }
    const double cosine = std::cos(source.elevationDeg * kDegToRad);
    const double azimuthOffset = offset / cosine;
    return {
        {Wrap360(source.azimuthDeg + (plus ? azimuthOffset : -azimuthOffset)), source.elevationDeg},
        plus ? kOffSides[0] : kOffSides[1]};
}

bool WithinDeadband(const Pointed& asked, const Pointed& at, double deadbandDeg) {
    return SeparationDeg(asked, at) <= deadbandDeg;
}

} // namespace qlr::hands_free
