#include "standard_atmosphere.h"

#include <cmath>

namespace qlr::air {

SurfaceAir StandardAir(double heightM) {
    const double h = heightM / 1000.0;               // km, geometric
    const double hp = 6356.766 * h / (6356.766 + h); // geopotential
    SurfaceAir air;
    // The troposphere's layer (0 to 11 km), where every ground station stands.
    air.temperatureK = 288.15 - 6.5 * hp;
    air.pressureHpa = 1013.25 * std::pow(288.15 / air.temperatureK, -34.1632 / 6.5);
    air.waterVapourGm3 = 7.5 * std::exp(-h / 2.0);
    return air;
}

double WaterVapourPressureHpa(double waterVapourGm3, double temperatureK) {
    return waterVapourGm3 * temperatureK / 216.7;
}

} // namespace qlr::air
