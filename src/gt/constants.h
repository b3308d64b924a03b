#pragma once

// Physical and model constants shared by the G/T computations. The values are the
// rounded ones the program has always used, so results stay comparable with earlier
// reports; do not replace them with more precise values.

namespace qlr::constants {

// pi to eight figures, as the published formulas take it.
inline constexpr double kPi = 3.1415926;
inline constexpr double kDegToRad = kPi / 180; // 0.017453292222222222
inline constexpr double kRadToDeg = 180 / kPi; // 57.295780490442965
// 0 degrees Celsius in kelvin.
inline constexpr double kZeroCelsiusK = 273.15;
// Boltzmann's constant in J/K (rounded; CODATA gives 1.380649e-23).
inline constexpr double kBoltzmann = 1.38e-23;
// 8 pi k, which enters the solar computation: 3.4683182304e-22.
inline constexpr double kEightPiK = 8 * kPi * kBoltzmann;
// Speed of light in m/s: the solar computation uses 3e8, the lunar and Cass-A ones
// 2.9968026e8 (both rounded from 2.99792458e8).
inline constexpr double kSpeedOfLightSolar = 3e8;
inline constexpr double kSpeedOfLightLunarGHz = 0.29968026; // in 1e9 m/s
inline constexpr double kSpeedOfLightCassAMHz = 299.68026;  // in 1e6 m/s
// One solar flux unit in W m^-2 Hz^-1.
inline constexpr double kSolarFluxUnit = 1e-22;
// Apparent diameter in degrees of the solar and lunar discs.
inline constexpr double kDiscDiameterDeg = 0.553;
// One-way atmospheric attenuation at zenith in dB, by feed type.
inline constexpr double kOneWayAttenPrimeDb = 0.032;
inline constexpr double kOneWayAttenCassDb = 0.05;

// Exact SI values (CODATA 2018), for figures new to the program (the SEFD) that no earlier
// report holds.
inline constexpr double kBoltzmannSi = 1.380649e-23;   // J/K
inline constexpr double kSpeedOfLightSi = 299792458.0; // m/s
inline constexpr double kJanskyWm2Hz = 1e-26;          // one jansky, W m^-2 Hz^-1

} // namespace qlr::constants
