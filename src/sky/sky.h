#pragma once

// Where the Sun, the Moon and Cassiopeia A stand for a place on Earth at a UTC moment:
// topocentric azimuth and elevation (geometric, and with radio refraction), the Moon's
// illuminated fraction, distance and angular size, and the Sun's separations. Built on
// ERFA (the IAU's SOFA routines); UT1 is taken as UTC (under 0.9 s).

#include "gt/gas_judgement.h"
#include "gt/on_off_cycle.h"
#include "gt/sky_figures.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qlr::sky {

struct Site {
    double latitudeDeg = 0;  // geodetic, north positive
    double longitudeDeg = 0; // east positive
    double heightM = 0;      // above the WGS84 ellipsoid
};

enum class Body { kSun, kMoon, kCassA };

struct Position {
    double azimuthDeg = 0;   // from north through east, 0..360
    double elevationDeg = 0; // geometric: no refraction
    double elevationRefractedDeg = 0;
    double distanceKm = 0;             // topocentric; 0 for Cas A
    std::array<double, 3> direction{}; // unit vector, terrestrial axes
};

struct Sky {
    Position sun;
    Position moon;
    Position cassA;
    double moonFraction = 0;    // illuminated fraction of the disc, 0..1
    double moonDiameterDeg = 0; // topocentric angular diameter
    double sunMoonSeparationDeg = 0;
    double sunCassASeparationDeg = 0;

    const Position& Of(Body body) const {
        return body == Body::kSun ? sun : body == Body::kMoon ? moon : cassA;
    }
};

// The sky of a test of a source (MeasurementSource): its place, the Moon's figures, the
// Sun's separation from it.
SkyFigures FiguresForSource(const Sky& sky, std::int32_t source);

// Where an antenna points at the source (MeasurementSource) for the site at a UTC moment:
// its azimuth and its elevation with radio refraction; nothing outside the sky's reach.
std::optional<Pointed> PointingAt(const Site& site, double utcSeconds, std::int32_t source);

// The surface air that bends the rays (ERFA's refraction constants): total pressure,
// temperature, relative humidity 0..1. By default sea-level standard air: the sky's figures
// for a test are a guide; pointing a narrow beam takes the site's own.
struct RefractionAir {
    double pressureHpa = 1013.25;
    double temperatureC = 15;
    double relativeHumidity = 0.5;
};
// A site's surface air as the gases take it (given, else standard at the site's height).
RefractionAir RefractionAirOf(double siteHeightM, const SurfaceAirInput& given);
// The same with the refraction of the site's own air (a 3 km site bends a tenth less).
std::optional<Pointed> PointingAt(const Site& site, double utcSeconds, std::int32_t source,
                                  const RefractionAir& air);

// nullopt when the moment is outside the leap-second table's reach (before 1960). The
// ephemerides and precession-nutation are kept at nodes (the Earth daily, the Moon and the
// matrix hourly) and interpolated between them (every position within 1e-6 degree of
// SkyAtExactly's).
std::optional<Sky> SkyAt(const Site& site, double utcSeconds);
// The same, every part computed for the moment itself.
std::optional<Sky> SkyAtExactly(const Site& site, double utcSeconds);

struct Transit {
    double utcSeconds = 0;
    double elevationDeg = 0; // geometric
};
// The next upper culmination after utcSeconds (within 27 hours).
std::optional<Transit> NextTransit(const Site& site, double utcSeconds, Body body);

// For checks against published worked examples: the geocentric apparent right ascension
// and declination (true equator and equinox of date) and distance, at a TT Julian date.
struct Equatorial {
    double raDeg = 0;
    double decDeg = 0;
    double distanceKm = 0;
};
Equatorial GeocentricApparent(Body body, double ttJulianDate);
double GeocentricMoonFraction(double ttJulianDate);

} // namespace qlr::sky
