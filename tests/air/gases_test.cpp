#include "air/gases.h"
#include "air/standard_atmosphere.h"

#include <cmath>
#include <gtest/gtest.h>

namespace qlr::air {
namespace {

TEST(Gases, SpecificAttenuationMatchesTheRecommendationsValidationRows) {
    // f GHz, oxygen, water vapour (dB/km) at p = 1013.25 hPa dry air, 288.15 K, 7.5 g/m3.
    const double rows[][3] = {
        {2, 0.0067160384744085, 0.000204381378650376},
        {8, 0.00784379425177419, 0.00357212304723073},
        {12, 0.00869826406877357, 0.00953538822024593},
        {22, 0.0131302229653917, 0.17420703333692},
        {30, 0.0214496842395166, 0.0723748630251885},
        {40, 0.0521168389359407, 0.0789690297843388},
    };
    const double e = WaterVapourPressureHpa(7.5, 288.15);
    for (const auto& row : rows) {
        const SpecificAttenuation g = SpecificAttenuationAt(row[0], 1013.25, 288.15, e);
        EXPECT_NEAR(g.oxygenDbPerKm / row[1], 1.0, 1e-3) << row[0] << " GHz";
        EXPECT_NEAR(g.waterVapourDbPerKm / row[2], 1.0, 1e-3) << row[0] << " GHz";
    }
}

// Annex 2's zenith path: gamma_o h_o + gamma_w h_w, h_o = a0 + b0 T + c0 P + d0 rho with
// the total pressure P (as the ITU's validation rows take it; Annex 1's lines the dry), its
// coefficients from Table 1 at 28 GHz written out here.
TEST(Gases, TheOxygenHeightTakesTheTotalPressure) {
    const double P = 1013.25;
    const double T = 288.15;
    const double rho = 7.5;
    const double ho = -2.430657 + 2.804874e-02 * T - 6.168533e-04 * P - 9.517493e-04 * rho;
    EXPECT_NEAR(OxygenEquivalentHeightKm(28.0, P, T, rho), ho, 1e-6);
    const SlantPath path = GasAttenuation(28.0, 90.0, P, T, rho);
    const double zenith = path.specific.oxygenDbPerKm * ho +
                          path.specific.waterVapourDbPerKm * WaterVapourEquivalentHeightKm(28.0);
    EXPECT_NEAR(path.zenithDb, zenith, 1e-9);
    EXPECT_NEAR(path.slantDb, zenith, 1e-9);
}

// ITU-R P.835's reference atmosphere up to 50 km, written out here for the integration.
SurfaceAir Layer(double h) {
    SurfaceAir air;
    if (h <= 11) {
        air.temperatureK = 288.15 - 6.5 * h;
        air.pressureHpa = 1013.25 * std::pow(288.15 / air.temperatureK, -34.1632 / 6.5);
    } else if (h <= 20) {
        air.temperatureK = 216.65;
        air.pressureHpa = 226.3226 * std::exp(-0.1577 * (h - 11));
    } else if (h <= 32) {
        air.temperatureK = 216.65 + (h - 20);
        air.pressureHpa = 54.74980 * std::pow(216.65 / air.temperatureK, 34.1632);
    } else {
        air.temperatureK = 228.65 + 2.8 * (h - 32);
        air.pressureHpa = 8.680422 * std::pow(228.65 / air.temperatureK, 34.1632 / 2.8);
    }
    air.waterVapourGm3 = 7.5 * std::exp(-h / 2.0);
    // Above the troposphere the mixing ratio stays at 2e-6.
    const double e = WaterVapourPressureHpa(air.waterVapourGm3, air.temperatureK);
    if (e / air.pressureHpa < 2e-6) {
        air.waterVapourGm3 = air.pressureHpa * 2e-6 * 216.7 / air.temperatureK;
    }
    return air;
}

TEST(Gases, TheSlantPathAgreesWithAnnexOneIntegratedOverTheStandardAtmosphere) {
    for (const double f : {14.25, 29.0}) {
        double zenith = 0.0;
        constexpr double kStepKm = 0.01;
        for (double h = kStepKm / 2; h < 50.0; h += kStepKm) {
            const SurfaceAir air = Layer(h);
            const double e = WaterVapourPressureHpa(air.waterVapourGm3, air.temperatureK);
            zenith +=
                SpecificAttenuationAt(f, air.pressureHpa - e, air.temperatureK, e).TotalDbPerKm() *
                kStepKm;
        }
        for (const double elevation : {10.0, 30.0, 90.0}) {
            const SurfaceAir ground = StandardAir(0.0);
            const SlantPath path = GasAttenuation(f, elevation, ground.pressureHpa,
                                                  ground.temperatureK, ground.waterVapourGm3);
            const double integrated = zenith / std::sin(elevation * 3.14159265358979 / 180);
            // Annex 2's oxygen height meets the integration within 1 %; its water vapour
            // height (fitted by the ITU over many profiles) stands 8 to 11 % above this one
            // profile's: the sum within 6 %.
            EXPECT_NEAR(path.slantDb / integrated, 1.0, 0.06)
                << f << " GHz at " << elevation << " degrees: " << path.slantDb << " against "
                << integrated;
        }
    }
}

TEST(StandardAtmosphere, TheSurfaceAtTheSitesHeight) {
    const SurfaceAir sea = StandardAir(0.0);
    EXPECT_DOUBLE_EQ(sea.pressureHpa, 1013.25);
    EXPECT_DOUBLE_EQ(sea.temperatureK, 288.15);
    EXPECT_DOUBLE_EQ(sea.waterVapourGm3, 7.5);
    // 1500 m: 1499.6 m geopotential, 278.40 K, about 845.6 hPa, 7.5 e^-0.75 g/m3.
    const SurfaceAir high = StandardAir(1500.0);
    EXPECT_NEAR(high.temperatureK, 278.403, 1e-3);
    EXPECT_NEAR(high.pressureHpa, 845.6, 0.1);
    EXPECT_NEAR(high.waterVapourGm3, 3.54275, 1e-5);
}

} // namespace
} // namespace qlr::air
