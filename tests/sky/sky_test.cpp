#include "gt/civil_time.h"
#include "gt/test_setup.h"
#include "sky/sky.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace qlr::sky {
namespace {

double Utc(int y, unsigned m, unsigned d, int hour, int minute = 0) {
    return static_cast<double>(DaysFromCivil(y, m, d) * 86400 + hour * 3600 + minute * 60);
}

// Published worked examples (Meeus, Astronomical Algorithms, 2nd ed., examples 47.a, 48.a
// and 25.b), apparent geocentric places of date at 0h TD.
TEST(Sky, AgreesWithTheBooksWorkedExamples) {
    const struct {
        const char* what;
        Body body;
        double jdTt;
        double raDeg;
        double decDeg;
        double distanceKm;
        double toleranceDeg;
        double toleranceKm;
    } rows[] = {
        {"Moon, 1992 April 12", Body::kMoon, 2448724.5, 134.688470, 13.768368, 368409.7, 0.005,
         5.0},
        {"Sun, 1992 October 13", Body::kSun, 2448908.5, 198.378178, -7.783871,
         0.99760775 * 149597870.7, 0.005, 2000.0},
    };
    for (const auto& row : rows) {
        const Equatorial e = GeocentricApparent(row.body, row.jdTt);
        EXPECT_NEAR(e.raDeg, row.raDeg, row.toleranceDeg) << row.what;
        EXPECT_NEAR(e.decDeg, row.decDeg, row.toleranceDeg) << row.what;
        EXPECT_NEAR(e.distanceKm, row.distanceKm, row.toleranceKm) << row.what;
    }
    EXPECT_NEAR(GeocentricMoonFraction(2448724.5), 0.6786, 0.0005);
}

// At its upper culmination a body stands at 90 - |latitude - declination| (geometric),
// wherever the site: a table of sites and times against the declination of date.
TEST(Sky, TransitElevationsFollowTheDeclination) {
    const struct {
        Site site;
        double from;
        Body body;
    } rows[] = {
        {{52.0, 13.4, 40}, Utc(2026, 12, 16, 0), Body::kSun},
        {{-31.9, 115.8, 20}, Utc(2026, 6, 21, 0), Body::kSun},
        {{41.9, 12.5, 50}, Utc(2026, 3, 20, 0), Body::kCassA},
        {{-33.9, 18.4, 0}, Utc(2030, 9, 1, 0), Body::kCassA},
        {{64.8, -147.7, 150}, Utc(2026, 12, 16, 0), Body::kCassA},
    };
    for (const auto& row : rows) {
        const std::optional<Transit> transit = NextTransit(row.site, row.from, row.body);
        ASSERT_TRUE(transit) << row.site.latitudeDeg;
        EXPECT_GT(transit->utcSeconds, row.from);
        EXPECT_LT(transit->utcSeconds, row.from + 27 * 3600);
        const double jdTt = 2440587.5 + (transit->utcSeconds + 69.184) / 86400.0;
        const double dec = GeocentricApparent(row.body, jdTt).decDeg;
        EXPECT_NEAR(transit->elevationDeg, 90.0 - std::fabs(row.site.latitudeDeg - dec), 0.02)
            << row.site.latitudeDeg;
        // The azimuth at transit is due north or due south.
        const std::optional<Sky> sky = SkyAt(row.site, transit->utcSeconds);
        ASSERT_TRUE(sky);
        const double az = sky->Of(row.body).azimuthDeg;
        EXPECT_LT(std::min({std::fabs(az), std::fabs(az - 180.0), std::fabs(az - 360.0)}), 0.2)
            << az;
    }
}

// The transit found from the hour angle is the first highest point a minute-by-minute scan
// finds, for each body (the Moon's moving declination included).
TEST(Sky, TransitsAreTheFirstHighestPointAfterTheTime) {
    const Site site{-33.9, 151.2, 40};
    for (const Body body : {Body::kSun, Body::kMoon, Body::kCassA}) {
        for (const double from : {Utc(2026, 12, 16, 0), Utc(2027, 3, 2, 17, 30)}) {
            const std::optional<Transit> transit = NextTransit(site, from, body);
            ASSERT_TRUE(transit);
            double previous = SkyAt(site, from)->Of(body).elevationDeg;
            double found = 0;
            for (double t = from + 60; t < from + 27 * 3600; t += 60) {
                const double e = SkyAt(site, t)->Of(body).elevationDeg;
                const double next = SkyAt(site, t + 60)->Of(body).elevationDeg;
                if (e >= previous && e > next) {
                    found = t;
                    break;
                }
                previous = e;
            }
            EXPECT_NEAR(transit->utcSeconds, found, 61) << static_cast<int>(body) << " " << from;
        }
    }
}

// Positions from the ephemerides kept at nodes (the Earth daily, the Moon and
// precession-nutation hourly) stand within 1e-6 degree of those computed for the moment
// itself, for every body and place: seconds about a whole hour, and moments over two days
// (across the Earth's daily node at noon TT).
TEST(Sky, APositionFromTheNodesIsTheFullComputations) {
    const Site sites[] = {{48.1, 11.6, 500}, {-33.9, 151.2, 40}, {78.2, 15.6, 10}};
    std::vector<double> times;
    for (double t = Utc(2026, 12, 16, 21, 59); t < Utc(2026, 12, 16, 22, 3); t += 7.3) {
        times.push_back(t);
    }
    for (double t = Utc(2026, 12, 16, 0, 0); t < Utc(2026, 12, 18, 0, 0); t += 1237.7) {
        times.push_back(t);
    }
    double worst = 0;
    for (const Site& site : sites) {
        for (const double t : times) {
            const std::optional<Sky> reused = SkyAt(site, t);
            const std::optional<Sky> exact = SkyAtExactly(site, t);
            ASSERT_TRUE(reused && exact);
            for (const Body body : {Body::kSun, Body::kMoon, Body::kCassA}) {
                const Position& a = reused->Of(body);
                const Position& b = exact->Of(body);
                worst = std::max({worst, std::fabs(a.elevationDeg - b.elevationDeg),
                                  std::fabs(a.elevationRefractedDeg - b.elevationRefractedDeg),
                                  std::fabs(std::remainder(a.azimuthDeg - b.azimuthDeg, 360.0)) *
                                      std::cos(b.elevationDeg * 3.14159265358979 / 180)});
            }
            // 1e-8 of the fraction: the phase angle within 1e-6 degree.
            EXPECT_NEAR(reused->moonFraction, exact->moonFraction, 1e-8);
            EXPECT_NEAR(reused->moonDiameterDeg, exact->moonDiameterDeg, 1e-8);
            EXPECT_NEAR(reused->moon.distanceKm, exact->moon.distanceKm, 1e-3);
        }
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(Sky, TheMoonIsNearAndRefractionLiftsLowSources) {
    const Site site{48.1, 11.6, 500};
    const std::optional<Sky> sky = SkyAt(site, Utc(2026, 12, 16, 14, 5));
    ASSERT_TRUE(sky);
    // Topocentric distance and size: the observer is up to 6378 km nearer than the centre.
    EXPECT_GT(sky->moon.distanceKm, 356000 - 6400);
    EXPECT_LT(sky->moon.distanceKm, 406700 + 6400);
    EXPECT_NEAR(sky->moonDiameterDeg,
                2 * std::asin(1737.4 / sky->moon.distanceKm) * 180 / 3.14159265358979, 1e-9);
    EXPECT_GE(sky->moonFraction, 0.0);
    EXPECT_LE(sky->moonFraction, 1.0);
    for (const Position* p : {&sky->sun, &sky->moon, &sky->cassA}) {
        EXPECT_GE(p->azimuthDeg, 0.0);
        EXPECT_LT(p->azimuthDeg, 360.0);
        if (p->elevationDeg > 0) {
            EXPECT_GT(p->elevationRefractedDeg, p->elevationDeg);
            EXPECT_LT(p->elevationRefractedDeg - p->elevationDeg, 0.75);
        }
    }
    EXPECT_GT(sky->sunMoonSeparationDeg, 0.0);
}

// Pointing takes the site's own air: thin air at 3 km bends low rays about a third less
// than sea-level standard air, a difference a 0.08-degree beam notices.
TEST(Sky, PointingTakesTheSitesAir) {
    const RefractionAir sea = RefractionAirOf(0, {});
    EXPECT_NEAR(sea.pressureHpa, 1013.25, 0.01);
    EXPECT_NEAR(sea.temperatureC, 15, 0.01);
    EXPECT_NEAR(sea.relativeHumidity, 7.5 / SaturationWaterVapourGm3(15), 1e-9);
    const RefractionAir high = RefractionAirOf(3000, {});
    EXPECT_LT(high.pressureHpa, 720);
    SurfaceAirInput given;
    given.pressureHpa = 900;
    given.temperatureC = -5;
    given.waterVapourGm3 = 100; // above saturation: at most saturated
    const RefractionAir measured = RefractionAirOf(3000, given);
    EXPECT_EQ(measured.pressureHpa, 900);
    EXPECT_EQ(measured.temperatureC, -5);
    EXPECT_EQ(measured.relativeHumidity, 1.0);

    // The Sun low over a site: one moment where it stands near 5 degrees.
    const Site site{0, 0, 3000};
    double utc = Utc(2026, 12, 16, 6, 0);
    while (SkyAt(site, utc)->sun.elevationDeg < 5) {
        utc += 60;
    }
    const Position sun = SkyAt(site, utc)->sun;
    const Pointed standard = *PointingAt(site, utc, kSourceSolar);
    const Pointed thin = *PointingAt(site, utc, kSourceSolar, high);
    EXPECT_NEAR(standard.elevationDeg, sun.elevationRefractedDeg, 1e-12);
    EXPECT_NEAR(thin.azimuthDeg, standard.azimuthDeg, 1e-12);
    const double bent = standard.elevationDeg - sun.elevationDeg;
    EXPECT_GT(bent - (thin.elevationDeg - sun.elevationDeg), 0.25 * bent);
    EXPECT_GT(standard.elevationDeg - thin.elevationDeg, 0.02);
}

} // namespace
} // namespace qlr::sky
