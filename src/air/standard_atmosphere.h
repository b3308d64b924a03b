#pragma once

// ITU-R P.835-6's mean annual global reference atmosphere near the ground: what a site's
// surface air is when nobody measured it.

namespace qlr::air {

struct SurfaceAir {
    double pressureHpa = 0.0; // total barometric pressure, as a barometer reads it
    double temperatureK = 0.0;
    double waterVapourGm3 = 0.0; // water vapour density
};

// At a height above sea level in metres (geometric; the standard's layers are in
// geopotential height). 7.5 g/m3 at sea level, falling with a scale height of 2 km.
SurfaceAir StandardAir(double heightM);

// The water vapour's partial pressure (hPa): e = rho T / 216.7.
double WaterVapourPressureHpa(double waterVapourGm3, double temperatureK);

} // namespace qlr::air
