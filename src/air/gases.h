#pragma once

// Attenuation by atmospheric gases, ITU-R P.676-13: Annex 1's line-by-line specific
// attenuation at the surface, and Annex 2's equivalent heights for a slant path.

namespace qlr::air {

struct SpecificAttenuation {
    double oxygenDbPerKm = 0.0;
    double waterVapourDbPerKm = 0.0;
    double TotalDbPerKm() const { return oxygenDbPerKm + waterVapourDbPerKm; }
};

// Annex 1 at frequency f (GHz, 1 to 1000), dry-air pressure p (hPa), temperature (K) and
// water vapour partial pressure e (hPa).
SpecificAttenuation SpecificAttenuationAt(double frequencyGHz, double dryPressureHpa,
                                          double temperatureK, double waterVapourHpa);

// Annex 2's equivalent heights (km) of oxygen and water vapour, frequencies 1 to 350 GHz.
// The oxygen height takes the total pressure, as the ITU's own validation rows compute it
// (Annex 1's lines take the dry air's).
double OxygenEquivalentHeightKm(double frequencyGHz, double totalPressureHpa, double temperatureK,
                                double waterVapourGm3);
double WaterVapourEquivalentHeightKm(double frequencyGHz);

struct SlantPath {
    SpecificAttenuation specific; // at the surface
    double zenithDb = 0.0;
    double slantDb = 0.0; // at the elevation
};

// The path from the surface through the whole atmosphere at an elevation (degrees, above
// 0): the zenith attenuation over sin(elevation) from 5 degrees up, Annex 2's curved-Earth
// form below.
SlantPath GasAttenuation(double frequencyGHz, double elevationDeg, double totalPressureHpa,
                         double temperatureK, double waterVapourGm3);

} // namespace qlr::air
