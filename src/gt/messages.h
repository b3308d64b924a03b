#pragma once

// The texts the measurement checks show, written once for the form and the command line.

namespace qlr::msg {

inline constexpr char kEnterNumber[] = "Please enter a number.";
inline constexpr char kEnterInteger[] = "Please enter an integer.";
inline constexpr char kLowElevation[] =
    "Measurements below 10 degrees may not be as accurate as desired";
inline constexpr char kSelectPolarization[] = "Please Select a Polarization";
inline constexpr char kEnterAntennaId[] =
    "Please Enter an Antenna ID or double click from select list";
inline constexpr char kSelectTransmitter[] = "Please Select a Transmitter State";
inline constexpr char kEnterFlux[] =
    "Please Enter Flux values or try LIVE UPDATE BUTTON\nfor flux values in yellow highlighted "
    "fields";
inline constexpr char kNoiseDeltaNotPositive[] = "Please Enter a Noise Delta above 0 dB";
inline constexpr char kFrequencyNotPositive[] = "Please Enter a Frequency above 0 MHz";
inline constexpr char kSizeNotPositive[] = "Please Enter an Antenna Size above 0 m";
inline constexpr char kElevationNotPositive[] = "Please Enter an Elevation above 0 degrees";
inline constexpr char kMoonFractionOutside[] = "Please Enter a Moon Fraction from 0 to 1";
inline constexpr char kGtNotFinite[] =
    "The G/T is not a finite number for these values: please check the inputs";

// A source that stands lower than this (degrees, geometric) at the test's time has no G/T:
// the beam meets the ground and the air's path is not that of the formulas.
inline constexpr double kMinSkyElevationDeg = 1.0;
// Printf format of the refusal: the elevation ("%s"), the limit ("%g").
inline constexpr char kBelowHorizonFormat[] =
    "The source stands at %s degrees at the test's time, below %g degree: no G/T is "
    "measured there.";

// A rise above this (dB) is no Y-factor a receiver gives: a typing or instrument fault.
inline constexpr double kMaxRiseDb = 100.0;
// Readings behind a rise whose linear mean differs from it by more than this (dB) belong
// to another rise (a measured set agrees to rounding).
inline constexpr double kReadingsAgreeDb = 0.01;
inline constexpr char kOneReadingNoTypeA[] =
    "With one reading: no type A (the spread of the readings is not known).";

// Elevations at or below this many degrees bring kLowElevation.
inline constexpr int kLowElevationDeg = 10;

} // namespace qlr::msg
