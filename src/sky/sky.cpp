#include "sky.h"

#include "erfa_calls.h"
#include "gt/civil_time.h"
#include "gt/test_setup.h"
#include "vectors.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
// A standard atmosphere at the station for the radio refraction: the figure is a guide.
constexpr double kPressureHpa = 1013.25;
constexpr double kTemperatureC = 15.0;
constexpr double kHumidity = 0.5;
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

// The Earth's heliocentric place and barycentric velocity (the Sun's direction and its
// aberration): ERFA's series costs tens of microseconds a call, and a campaign's rows (a
// minute or a few apart) need it for each minute. Taken at ten-minute nodes and linear
// between them: over ten minutes the orbit bends the Earth's path by about 300 m, 1e-7
// degree of the Sun's direction.
void EarthBetweenNodes(double tt1, double tt2, Vec3& earth, Vec3& velocity) {
    constexpr double kNodesPerDay = 144.0;
    struct Node {
        double index = std::numeric_limits<double>::quiet_NaN();
        Vec3 earth{};
        Vec3 velocity{};
    };
    // A few nodes kept: a transit's search visits the same ones again and again.
    thread_local std::array<Node, 16> nodes;
    thread_local std::size_t oldest = 0;
    const auto nodeAt = [](double i) -> const Node& {
        for (const Node& node : nodes) {
            if (node.index == i) {
                return node;
            }
        }
        Node& node = nodes[oldest];
        oldest = (oldest + 1) % nodes.size();
        node.index = i;
        erfa::Earth(2451545.0, i / kNodesPerDay, node.earth, node.velocity);
        return node;
    };
    const double days = (tt1 - 2451545.0) + tt2; // from J2000, kept small for precision
    const double index = std::floor(days * kNodesPerDay);
    const Node& from = nodeAt(index);
    const Node& to = nodeAt(index + 1);
    const double w = days * kNodesPerDay - index;
    earth = Between(from.earth, to.earth, w);
    velocity = Between(from.velocity, to.velocity, w);
}

Geocentric GeocentricAt(double tt1, double tt2, bool exact = true) {
    Vec3 earth{};
    Vec3 velocity{};
    if (exact) {
        erfa::Earth(tt1, tt2, earth, velocity);
    } else {
        EarthBetweenNodes(tt1, tt2, earth, velocity);
    }
    const Vec3 sunGeometric = Scaled(earth, -1.0);
    const double sunAu = Norm(sunGeometric);
    const Vec3 sunApparent = erfa::Aberration(Scaled(sunGeometric, 1.0 / sunAu),
                                              Scaled(velocity, 1.0 / kAuPerDayInC), sunAu);
    const double ra = kCassARaDeg * kDegToRad;
    const double dec = kCassADecDeg * kDegToRad;
    return {Scaled(sunApparent, sunAu * kAuKm),
            Scaled(erfa::Moon(tt1, tt2), kAuKm),
            {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)}};
}

// Refraction for a geometric elevation, with the A tan z + B tan^3 z model kept finite
// near the horizon as ERFA's own observed-place routine keeps it.
double Refracted(double elevationRad) {
    static const auto constants = [] {
        std::array<double, 2> ab{};
        erfa::RefractionConstants(kPressureHpa, kTemperatureC, kHumidity, kRadioWavelengthUm, ab[0],
                                  ab[1]);
        return ab;
    }();
    constexpr double kMinSine = 0.05; // about 3 degrees
    const double sine = std::max(std::sin(elevationRad), kMinSine);
    const double cosine = std::cos(elevationRad);
    const double tz = cosine / sine;
    const double w = constants[1] * tz * tz;
    const double del = (constants[0] + w) * tz / (1.0 + (constants[0] + 3.0 * w) / (sine * sine));
    return elevationRad + del;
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

Slow SlowAt(const Moment& m, bool exact) {
    return {GeocentricAt(m.tt1, m.tt2, exact), erfa::CelestialToIntermediate(m.tt1, m.tt2)};
}

// The slow parts at the start and end of each whole UTC minute, linear between: a
// campaign's rows compute the ephemerides once a minute, not once a row. Over a minute
// the Moon's geocentric path bends by about a metre: far below 1e-6 degree. The minutes'
// nodes are kept a few at a time: a transit's search goes back and forth between the same
// minutes.
std::optional<Slow> SlowInterpolated(double utcSeconds) {
    struct Node {
        double start = std::numeric_limits<double>::quiet_NaN();
        Slow slow;
    };
    thread_local std::array<Node, 16> nodes;
    thread_local std::size_t oldest = 0;
    const auto nodeAt = [](double start) -> const Slow* {
        for (const Node& node : nodes) {
            if (node.start == start) {
                return &node.slow;
            }
        }
        const std::optional<Moment> m = MomentOf(start);
        if (!m) {
            return nullptr;
        }
        Node& node = nodes[oldest];
        oldest = (oldest + 1) % nodes.size();
        node.start = start;
        node.slow = SlowAt(*m, false);
        return &node.slow;
    };
    const double start = std::floor(utcSeconds / 60.0) * 60.0;
    const Slow* at = nodeAt(start);
    const Slow* next = at ? nodeAt(start + 60.0) : nullptr;
    if (!at || !next) {
        return std::nullopt;
    }
    const double w = (utcSeconds - start) / 60.0;
    Slow s;
    s.g = {Between(at->g.sun, next->g.sun, w), Between(at->g.moon, next->g.moon, w), at->g.cassA};
    for (std::size_t i = 0; i < 3; ++i) {
        s.c2i[i] = Between(at->c2i[i], next->c2i[i], w);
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
    const std::optional<Slow> slow = m ? SlowInterpolated(utcSeconds) : std::nullopt;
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
    return SkyFrom(site, *m, SlowAt(*m, true));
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
