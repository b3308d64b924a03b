/*
 * Recomputes a G/T figure with the gas loss of a modelled slant path in place of the formula's
 * fixed atmospheric loss. JudgeGases fills the surface air from measured values where given and
 * the standard atmosphere elsewhere, refuses air or angles that have no usable path, then swaps
 * the two losses in the unrounded figure. The costly path calculation sits behind a one-entry
 * cache per thread. The saturation functions are a separate check on the user's humidity and are
 * not called from JudgeGases.
 */
#include "gas_judgement.h"

#include "air/standard_atmosphere.h"
#include "c_format.h"
#include "constants.h"

#include <cmath>

namespace qlr {
namespace {

using constants::kZeroCelsiusK;

struct Path {
    double frequencyGHz = -1, elevationDeg = 0, pressureHpa = 0, temperatureK = 0, rho = 0;
    air::SlantPath path;
    // Compares the five inputs and leaves out the computed path, because a lookup key arrives
    // without one.
    bool operator==(const Path& o) const {
        return frequencyGHz == o.frequencyGHz && elevationDeg == o.elevationDeg &&
               pressureHpa == o.pressureHpa && temperatureK == o.temperatureK && rho == o.rho;
    }
};

// A campaign's rows mostly share frequency, elevation and air: the last path is kept per
// thread (a line-by-line sum costs a row many times its formula).
const air::SlantPath& PathOf(const Path& key) {
    // The default frequency of -1 matches no key from JudgeGases, which requires a positive one,
    // so the first call computes. The returned reference points into this entry and changes with
    // the next different key on the same thread.
    thread_local Path last;
    if (!(last == key)) {
        last = key;
        last.path = air::GasAttenuation(key.frequencyGHz, key.elevationDeg, key.pressureHpa,
                                        key.temperatureK, key.rho);
    }
    return last.path;
}

} // namespace

double SaturationWaterVapourGm3(double temperatureC) {
    // At 20 degrees this is 23.3 hPa, and the density below comes to about 17.2 g/m3.
    const double hpa = 6.1094 * std::exp(17.625 * temperatureC / (temperatureC + 243.04));
    return hpa * 216.7 / (temperatureC + kZeroCelsiusK);
}

std::optional<std::string> SaturationProblem(const SurfaceAirInput& air) {
    if (!air.waterVapourGm3 || !air.temperatureC) {
        return std::nullopt;
    }
    const double temperatureC = *air.temperatureC;
    const double most = SaturationWaterVapourGm3(temperatureC);
    if (*air.waterVapourGm3 <= most) {
        return std::nullopt;
    }
    return FormatC("above saturation at %.1f C (%.3g g/m3)", temperatureC, most);
}

air::SurfaceAir SiteSurfaceAir(double siteHeightM, const SurfaceAirInput& given) {
    air::SurfaceAir air = air::StandardAir(siteHeightM);
    air.pressureHpa = given.pressureHpa.value_or(air.pressureHpa);
    if (given.temperatureC) {
        air.temperatureK = *given.temperatureC + kZeroCelsiusK;
    }
    air.waterVapourGm3 = given.waterVapourGm3.value_or(air.waterVapourGm3);
    return air;
}

std::optional<GasJudgement> JudgeGases(const TestSetup& setup, const GtResult& result,
                                       double siteHeightM, const SurfaceAirInput& given,
                                       std::optional<double> pathElevationDeg) {
    const double elevationDeg = pathElevationDeg.value_or(static_cast<double>(setup.m_elevation));
    // Written as negated comparisons so that NaN is refused too.
    if (!(elevationDeg > 0) || !(setup.m_frequency > 0)) {
        return std::nullopt;
    }
    const air::SurfaceAir site = SiteSurfaceAir(siteHeightM, given);
    GasJudgement g;
    g.pressureHpa = site.pressureHpa;
    const double temperatureK = site.temperatureK;
    g.temperatureC = temperatureK - kZeroCelsiusK;
    g.waterVapourGm3 = site.waterVapourGm3;
    g.pressureGiven = given.pressureHpa.has_value();
    g.temperatureGiven = given.temperatureC.has_value();
    g.waterVapourGiven = given.waterVapourGm3.has_value();
    // Water vapour is part of the total pressure, so its partial pressure must stay below the
    // total to leave any dry air.
    if (!(g.pressureHpa > air::WaterVapourPressureHpa(g.waterVapourGm3, temperatureK)) ||
        !(temperatureK > 0) || !(g.waterVapourGm3 >= 0)) {
        return std::nullopt;
    }
    const air::SlantPath& path = PathOf(
        {setup.m_frequency * 1e-3, elevationDeg, g.pressureHpa, temperatureK, g.waterVapourGm3});
    g.elevationDeg = elevationDeg;
    g.specific = path.specific;
    g.slantDb = path.slantDb;
    g.fixedLossDb = result.atmosphericLossDb;
    // G/T carries the loss as a correction: more loss, more G/T for the same rise.
    g.gt = static_cast<float>(result.gtExact - g.fixedLossDb + g.slantDb);
    // Taken between the two floats, so it agrees with the figures as stored. A fixed loss of 0.20
    // dB against a slant loss of 0.35 dB gives about +0.15.
    g.differenceDb = static_cast<double>(g.gt) - static_cast<double>(result.gt);
    if (!std::isfinite(g.slantDb) || !std::isfinite(g.gt)) {
        return std::nullopt;
    }
    return g;
}

} // namespace qlr
