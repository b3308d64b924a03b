#pragma once

// The figure with the air as ITU-R P.676-13 has it (the gases along the slant path at the
// test's elevation, over the site's surface air) beside the reported one, which keeps the
// formula's fixed loss at the zenith over sin(elevation).

#include "air/gases.h"
#include "air/standard_atmosphere.h"
#include "gt_result.h"
#include "test_setup.h"

#include <optional>
#include <string>

namespace qlr {

// Surface air measured at the site; what is not given comes from ITU-R P.835's standard
// atmosphere at the site's height.
struct SurfaceAirInput {
    std::optional<double> pressureHpa; // total, as a barometer reads it
    std::optional<double> temperatureC;
    std::optional<double> waterVapourGm3;
};

struct GasJudgement {
    static constexpr const char* kModel = "ITU-R P.676-13";
    double pressureHpa = 0.0;
    double temperatureC = 0.0;
    double waterVapourGm3 = 0.0;
    // Which of the three were measured and given (the rest: the standard atmosphere at the
    // site's height).
    bool pressureGiven = false, temperatureGiven = false, waterVapourGiven = false;
    air::SpecificAttenuation specific;
    double elevationDeg = 0.0; // of the slant path: the sky's when it gave the elevation
    double slantDb = 0.0;
    double fixedLossDb = 0.0; // the formula's, at the form's elevation (0 for Cas-A)
    float gt = 0.0f;          // the reported figure with slantDb in place of fixedLossDb
    double differenceDb = 0.0;
};

// The site's surface air: what was given, the standard atmosphere at its height for the rest.
air::SurfaceAir SiteSurfaceAir(double siteHeightM, const SurfaceAirInput& given);

// What a ground station's surface air can be: a value outside is a typing error.
struct AirRange {
    double low;
    double high;
    const char* unit;
    bool Holds(double value) const { return value >= low && value <= high; }
};
inline constexpr AirRange kPressureRange{300, 1100, "hPa"};
inline constexpr AirRange kTemperatureRange{-80, 60, "degrees Celsius"};
inline constexpr AirRange kWaterVapourRange{0, 50, "g/m3"};

// The most water vapour air holds at a temperature (degrees Celsius), g/m3: the Magnus
// formula (Alduchov and Eskridge 1996) over water, e_s = 6.1094 exp(17.625 T / (T + 243.04))
// hPa, as a density rho = e_s 216.7 / T(K).
double SaturationWaterVapourGm3(double temperatureC);

// A water vapour density given above saturation at the temperature given with it: the
// refusal's words ("above saturation at -80.0 C (0.0012 g/m3)"); none when it can be, or
// when either was not given (a measured humidity against a standard temperature is no
// contradiction of the user's).
std::optional<std::string> SaturationProblem(const SurfaceAirInput& air);

// Beyond this the judged figure is warned about.
inline constexpr double kGasWarningDb = 0.2;

// For an elevation above 0; nothing below (no path), or when the air given has none. The
// path at pathElevationDeg when the sky gave the elevation (the form's whole degree is that
// elevation rounded), else at the setup's.
std::optional<GasJudgement> JudgeGases(const TestSetup& setup, const GtResult& result,
                                       double siteHeightM, const SurfaceAirInput& air,
                                       std::optional<double> pathElevationDeg = std::nullopt);

} // namespace qlr
