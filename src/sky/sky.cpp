#include "sky.h"

#include "erfa_calls.h"
#include "gt/civil_time.h"
#include "gt/constants.h"
#include "gt/test_setup.h"
#include "nodes.h"
#include "vectors.h"

#include <algorithm>
#include <cmath>

namespace qlr::sky {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kAuKm = 149597870.7;              // IAU 2012 Resolution B2
constexpr double kAuPerDayInC = 173.1446326846693; // c in au/day (ERFA_DC)
constexpr double kMoonRadiusKm = 1737.4;           // IAU/IAG mean radius
// Cassiopeia A, J2000: 23h23m24s +58d48m54s.
constexpr double kCassARaDeg = (23.0 + 23.0 / 60.0 + 24.0 / 3600.0) * 15.0;
constexpr double kCassADecDeg = 58.0 + 48.0 / 60.0 + 54.0 / 3600.0;
constexpr double kRadioWavelengthUm = 1.0e5; // any wavelength over 100 um is radio

struct Moment {
    double tt1 = 0, tt2 = 0, ut1 = 0, ut2 = 0;
};

std::optional<Moment> MomentOf(double utcSeconds) {
    const double days = std::floor(utcSeconds / 86400.0);
    const CivilDate date = CivilFromDays(static_cast<std::int64_t>(days));
    double rest = utcSeconds - days * 86400.0;
    const int hour = static_cast<int>(rest / 3600.0);
    rest -= hour * 3600.0;
    const int minute = static_cast<int>(rest / 60.0);
    rest -= minute * 60.0;
    Moment m;
    if (!erfa::UtcToTtAndUt1(static_cast<int>(date.year), static_cast<int>(date.month),
                             static_cast<int>(date.day), hour, minute, rest, m.tt1, m.tt2, m.ut1,
                             m.ut2)) {
        return std::nullopt;
    }
    return m;
}

// Geocentric positions in GCRS axes, km: the Sun with the aberration of the Earth's motion,
// the Moon geometric, Cas A as a unit direction (its distance does not matter).
struct Geocentric {
    Vec3 sun;
    Vec3 moon;
    Vec3 cassA;
};

// The Sun with the aberration of the Earth's motion (its heliocentric place, au, and
// barycentric velocity, au/day), the Moon (au) as it is.
Geocentric GeocentricFrom(const Vec3& earth, const Vec3& velocity, const Vec3& moonAu) {
    const Vec3 sunGeometric = Scaled(earth, -1.0);
    const double sunAu = Norm(sunGeometric);
    const Vec3 sunApparent = erfa::Aberration(Scaled(sunGeometric, 1.0 / sunAu),
                                              Scaled(velocity, 1.0 / kAuPerDayInC), sunAu);
    const double ra = kCassARaDeg * kDegToRad;
    const double dec = kCassADecDeg * kDegToRad;
    return {Scaled(sunApparent, sunAu * kAuKm),
            Scaled(moonAu, kAuKm),
            {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)}};
}

Geocentric GeocentricAt(double tt1, double tt2) {
    const erfa::EarthState earth = erfa::Earth(tt1, tt2);
    return GeocentricFrom(earth.heliocentric, earth.barycentricVelocity,
                          erfa::Moon(tt1, tt2).position);
}

// The Earth at whole TT days from J2000, on the smooth path its places and velocities
// give between them: ERFA's series costs a third of a millisecond a call. Over a day the
// cubic stands within about 70 m of the series (the orbit and the monthly swing about the
// Earth-Moon barycentre): 5e-10 of the Sun's distance. The Sun's own barycentric velocity,
// added for the aberration, changes over years: linear across the day.
struct EarthAt {
    Vec3 heliocentric;
    Vec3 barycentricVelocity;
};
EarthAt EarthBetweenNodes(double tt1, double tt2) {
    thread_local Nodes<erfa::EarthState, 16> nodes;
    const auto earth = [](double day, erfa::EarthState& out) {
        out = erfa::Earth(2451545.0, day);
        return true;
    };
    const double days = (tt1 - 2451545.0) + tt2; // from J2000, kept small for precision
    const double index = std::floor(days);
    const erfa::EarthState from = *nodes.At(index, earth);
    const erfa::EarthState& to = *nodes.At(index + 1, earth);
    const double w = days - index;
    const PathPoint p = Along(from.heliocentric, from.heliocentricVelocity, to.heliocentric,
                              to.heliocentricVelocity, 1.0, w);
    const Vec3 sunFrom = Minus(from.barycentricVelocity, from.heliocentricVelocity);
    const Vec3 sunTo = Minus(to.barycentricVelocity, to.heliocentricVelocity);
    const Vec3 sun = Between(sunFrom, sunTo, w);
    return {p.place, {p.rate[0] + sun[0], p.rate[1] + sun[1], p.rate[2] + sun[2]}};
}

// The refraction constants A and B of the model A tan z + B tan^3 z for an air.
std::array<double, 2> RefractionConstantsOf(const RefractionAir& air) {
    std::array<double, 2> ab{};
    erfa::RefractionConstants(air.pressureHpa, air.temperatureC, air.relativeHumidity,
                              kRadioWavelengthUm, ab[0], ab[1]);
    return ab;
}

// Refraction for a geometric elevation, with the model kept finite near the horizon as
// ERFA's own observed-place routine keeps it.
double Refracted(double elevationRad, const std::array<double, 2>& constants) {
    constexpr double kMinSine = 0.05; // about 3 degrees
    const double sine = std::max(std::sin(elevationRad), kMinSine);
    const double cosine = std::cos(elevationRad);
    const double tz = cosine / sine;
    const double w = constants[1] * tz * tz;
    const double del = (constants[0] + w) * tz / (1.0 + (constants[0] + 3.0 * w) / (sine * sine));
    return elevationRad + del;
}

double Refracted(double elevationRad) {
    static const std::array<double, 2> constants = RefractionConstantsOf(RefractionAir{});
    return Refracted(elevationRad, constants);
}

struct Observer {
    Vec3 position; // m, terrestrial
    Vec3 east, north, up;
};

Observer ObserverAt(const Site& site) {
    const double lat = site.latitudeDeg * kDegToRad;
    const double lon = site.longitudeDeg * kDegToRad;
    Observer o;
    o.position = Scaled(erfa::GeodeticToGeocentric(lon, lat, site.heightM), 1.0 / 1000.0);
    o.east = {-std::sin(lon), std::cos(lon), 0.0};
    o.north = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
    o.up = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    return o;
}

// A terrestrial vector (km) from the Earth's centre, seen from the observer.
Position Topocentric(const Observer& o, const Vec3& terrestrial, bool atInfinity) {
    const Vec3 v = atInfinity ? terrestrial : Minus(terrestrial, o.position);
    const double d = Norm(v);
    const Vec3 u = Scaled(v, 1.0 / d);
    Position p;
    const double el = std::asin(std::clamp(Dot(u, o.up), -1.0, 1.0));
    double az = std::atan2(Dot(u, o.east), Dot(u, o.north)) * kRadToDeg;
    if (az < 0) {
        az += 360.0;
    }
    p.azimuthDeg = az;
    p.elevationDeg = el * kRadToDeg;
    p.elevationRefractedDeg = Refracted(el) * kRadToDeg;
    p.distanceKm = atInfinity ? 0.0 : d;
    p.direction = u;
    return p;
}

} // namespace

std::optional<Pointed> PointingAt(const Site& site, double utcSeconds, std::int32_t source) {
    const std::optional<Sky> sky = SkyAt(site, utcSeconds);
    if (!sky) {
        return std::nullopt;
    }
    const SkyFigures f = FiguresForSource(*sky, source);
    return Pointed{f.azimuthDeg, f.elevationRefractedDeg};
}

RefractionAir RefractionAirOf(double siteHeightM, const SurfaceAirInput& given) {
    const air::SurfaceAir site = SiteSurfaceAir(siteHeightM, given);
    const double celsius = site.temperatureK - constants::kZeroCelsiusK;
    const double saturated = SaturationWaterVapourGm3(celsius);
    return {site.pressureHpa, celsius,
            saturated > 0 ? std::clamp(site.waterVapourGm3 / saturated, 0.0, 1.0) : 0.0};
}

std::optional<Pointed> PointingAt(const Site& site, double utcSeconds, std::int32_t source,
                                  const RefractionAir& air) {
    const std::optional<Sky> sky = SkyAt(site, utcSeconds);
    if (!sky) {
        return std::nullopt;
    }
    const SkyFigures f = FiguresForSource(*sky, source);
    const double refracted =
        Refracted(f.elevationDeg * kDegToRad, RefractionConstantsOf(air)) * kRadToDeg;
    return Pointed{f.azimuthDeg, refracted};
}

SkyFigures FiguresForSource(const Sky& sky, std::int32_t source) {
    const Body body = source == kSourceMoon    ? Body::kMoon
                      : source == kSourceCassA ? Body::kCassA
                                               : Body::kSun;
    const Position& p = sky.Of(body);
    SkyFigures f;
    f.azimuthDeg = p.azimuthDeg;
    f.elevationDeg = p.elevationDeg;
    f.elevationRefractedDeg = p.elevationRefractedDeg;
    f.moonFraction = sky.moonFraction;
    f.moonDistanceKm = sky.moon.distanceKm;
    f.moonDiameterDeg = sky.moonDiameterDeg;
    f.sunSeparationDeg = body == Body::kMoon    ? sky.sunMoonSeparationDeg
                         : body == Body::kCassA ? sky.sunCassASeparationDeg
                                                : 0.0;
    return f;
}

namespace {

// What changes slowly: the bodies' geocentric places and the celestial-to-intermediate
// matrix (precession-nutation). The Earth's rotation is computed for each moment.
struct Slow {
    Geocentric g;
    Mat3 c2i{};
};

// The Moon and precession-nutation at whole UTC hours. The Moon's path between two hours,
// from its places and velocities there, stands within a metre of the series (its
// fastest terms take two weeks); the matrix, linear, within 1e-8 degree (nutation's
// fastest large term takes 13.7 days). A campaign's rows and a transit's search then cost
// the series once an hour, not once a minute.
struct Hour {
    Moment moment;
    erfa::MoonState moon;
    Mat3 c2i{};
};

std::optional<Slow> SlowInterpolated(double utcSeconds, const Moment& m) {
    thread_local Nodes<Hour, 16> hours;
    const auto hourAt = [](double start, Hour& out) {
        const std::optional<Moment> at = MomentOf(start);
        if (!at) {
            return false;
        }
        out = {*at, erfa::Moon(at->tt1, at->tt2), erfa::CelestialToIntermediate(at->tt1, at->tt2)};
        return true;
    };
    const double start = std::floor(utcSeconds / 3600.0) * 3600.0;
    const Hour* at = hours.At(start, hourAt);
    if (!at) {
        return std::nullopt;
    }
    const Hour copy = *at; // the next node may take this one's place
    const Hour* next = hours.At(start + 3600.0, hourAt);
    if (!next) {
        return std::nullopt;
    }
    // In TT days: the span holds a leap second when one falls within the hour.
    const double span = (next->moment.tt1 - copy.moment.tt1) + (next->moment.tt2 - copy.moment.tt2);
    const double w = ((m.tt1 - copy.moment.tt1) + (m.tt2 - copy.moment.tt2)) / span;
    const PathPoint moon = Along(copy.moon.position, copy.moon.velocity, next->moon.position,
                                 next->moon.velocity, span, w);
    const EarthAt earth = EarthBetweenNodes(m.tt1, m.tt2);
    Slow s;
    s.g = GeocentricFrom(earth.heliocentric, earth.barycentricVelocity, moon.place);
    for (std::size_t i = 0; i < 3; ++i) {
        s.c2i[i] = Between(copy.c2i[i], next->c2i[i], w);
    }
    return s;
}

Sky SkyFrom(const Site& site, const Moment& m, const Slow& slow) {
    const Geocentric& g = slow.g;
    const Mat3 c2t = erfa::CelestialToTerrestrial(slow.c2i, m.tt1, m.tt2, m.ut1, m.ut2);
    const Observer o = ObserverAt(site);
    Sky sky;
    sky.sun = Topocentric(o, Times(c2t, g.sun), false);
    sky.moon = Topocentric(o, Times(c2t, g.moon), false);
    sky.cassA = Topocentric(o, Times(c2t, g.cassA), true);
    // Phase angle at the Moon between the Sun and the observer.
    const Vec3 moonToSun = Minus(Scaled(sky.sun.direction, sky.sun.distanceKm),
                                 Scaled(sky.moon.direction, sky.moon.distanceKm));
    const double phase = erfa::Separation(moonToSun, Scaled(sky.moon.direction, -1.0));
    sky.moonFraction = (1.0 + std::cos(phase)) / 2.0;
    sky.moonDiameterDeg = 2.0 * std::asin(kMoonRadiusKm / sky.moon.distanceKm) * kRadToDeg;
    sky.sunMoonSeparationDeg = erfa::Separation(sky.sun.direction, sky.moon.direction) * kRadToDeg;
    sky.sunCassASeparationDeg =
        erfa::Separation(sky.sun.direction, sky.cassA.direction) * kRadToDeg;
    return sky;
}

} // namespace

std::optional<Sky> SkyAt(const Site& site, double utcSeconds) {
    const std::optional<Moment> m = MomentOf(utcSeconds);
    const std::optional<Slow> slow = m ? SlowInterpolated(utcSeconds, *m) : std::nullopt;
    if (!slow) {
        return std::nullopt;
    }
    return SkyFrom(site, *m, *slow);
}

std::optional<Sky> SkyAtExactly(const Site& site, double utcSeconds) {
    const std::optional<Moment> m = MomentOf(utcSeconds);
    if (!m) {
        return std::nullopt;
    }
    return SkyFrom(site, *m,
                   {GeocentricAt(m->tt1, m->tt2), erfa::CelestialToIntermediate(m->tt1, m->tt2)});
}

std::optional<Transit> NextTransit(const Site& site, double utcSeconds, Body body) {
    // Found from the hour angle, not by stepping: the hour angle grows at the body's own
    // rate, so a few Newton steps land on the meridian, and the highest point (the Moon's
    // declination moves meanwhile) is then narrowed within minutes of it.
    const auto position = [&](double t) -> std::optional<Position> {
        const std::optional<Sky> sky = SkyAt(site, t);
        if (!sky) {
            return std::nullopt;
        }
        return sky->Of(body);
    };
    // Degrees of hour angle a second: sidereal for Cas A, slower for the Sun and the Moon.
    const double rate = (body == Body::kSun    ? 360.0
                         : body == Body::kMoon ? 347.81
                                               : 360.9856) /
                        86400.0;
    const auto hourAngle = [&](double t) -> std::optional<double> {
        const std::optional<Position> p = position(t);
        if (!p) {
            return std::nullopt;
        }
        const double bodyLongitude = std::atan2(p->direction[1], p->direction[0]) * kRadToDeg;
        return std::remainder(site.longitudeDeg - bodyLongitude, 360.0); // -180..180
    };
    constexpr double kSpan = 27 * 3600.0;
    std::optional<double> h = hourAngle(utcSeconds);
    if (!h) {
        return std::nullopt;
    }
    // The next time the hour angle comes round to 0.
    double t = utcSeconds + (360.0 - (*h < 0 ? *h + 360.0 : *h)) / rate;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 8; ++i) {
            h = hourAngle(t);
            if (!h) {
                return std::nullopt;
            }
            const double step = -*h / rate;
            t += step;
            if (std::fabs(step) < 0.5) {
                break;
            }
        }
        // The highest point, within ten minutes of the meridian, to a second.
        double lo = t - 600.0;
        double hi = t + 600.0;
        constexpr double kGolden = 0.6180339887498949;
        const auto elevation = [&](double at) {
            const std::optional<Position> p = position(at);
            return p ? p->elevationDeg : -90.0;
        };
        double a = hi - kGolden * (hi - lo);
        double b = lo + kGolden * (hi - lo);
        double ea = elevation(a);
        double eb = elevation(b);
        while (hi - lo > 1.0) {
            if (ea < eb) {
                lo = a;
                a = b;
                ea = eb;
                b = lo + kGolden * (hi - lo);
                eb = elevation(b);
            } else {
                hi = b;
                b = a;
                eb = ea;
                a = hi - kGolden * (hi - lo);
                ea = elevation(a);
            }
        }
        const double at = (lo + hi) / 2.0;
        if (at > utcSeconds && at < utcSeconds + kSpan) {
            return Transit{at, elevation(at)};
        }
        // Just passed (the meridian was within a few seconds behind): the next round.
        t = at + 360.0 / rate;
    }
    return std::nullopt;
}

Equatorial GeocentricApparent(Body body, double ttJulianDate) {
    const double tt1 = 2400000.5;
    const double tt2 = ttJulianDate - tt1;
    const Geocentric g = GeocentricAt(tt1, tt2);
    const Vec3 gcrs = body == Body::kSun ? g.sun : body == Body::kMoon ? g.moon : g.cassA;
    const Vec3 ofDate = Times(erfa::BiasPrecessionNutation(tt1, tt2), gcrs);
    Equatorial e;
    const double d = Norm(ofDate);
    e.raDeg = std::atan2(ofDate[1], ofDate[0]) * kRadToDeg;
    if (e.raDeg < 0) {
        e.raDeg += 360.0;
    }
    e.decDeg = std::asin(ofDate[2] / d) * kRadToDeg;
    e.distanceKm = body == Body::kCassA ? 0.0 : d;
    return e;
}

double GeocentricMoonFraction(double ttJulianDate) {
    const double tt1 = 2400000.5;
    const Geocentric g = GeocentricAt(tt1, ttJulianDate - tt1);
    const double phase = erfa::Separation(Minus(g.sun, g.moon), Scaled(g.moon, -1.0));
    return (1.0 + std::cos(phase)) / 2.0;
}

} // namespace qlr::sky
