/*
 * Names the numbers by which the form's code finds its controls and pictures. The template's table
 * writes the same numbers as literals, so a number changed here must be changed there and in its
 * list of accessible names too.
 */
#pragma once

// Control numbers of the measurement form (template 101).

namespace qlr::idc {

inline constexpr int kFormTemplate = 101;

inline constexpr int kSolar = 1000;
inline constexpr int kMoon = 1001;
inline constexpr int kCassA = 1002;
// The view reaches the stations in between by offset: +1 San Vito, +2 Sag Hill, +3 Penticton. The
// five numbers must stay consecutive and in this order.
inline constexpr int kLearmonth = 1003; // first of the five observatories, 1003..1007
inline constexpr int kPalehua = 1007;
inline constexpr int kPrimeFocus = 1008;
inline constexpr int kCassegrain = 1009;
inline constexpr int kAntennaSize = 1010;
inline constexpr int kAntennaSizeSpin = 1012;
inline constexpr int kElevation = 1013;
inline constexpr int kElevationSpin = 1014;
inline constexpr int kFrequency = 1015;
inline constexpr int kFrequencySpin = 1016;
inline constexpr int kNoiseDelta = 1017;
inline constexpr int kNoiseDeltaSpin = 1018;
inline constexpr int kCalculate = 1019;
inline constexpr int kAddTest = 1020;
inline constexpr int kViewReport = 1021;
inline constexpr int kMoonFraction = 1022;
inline constexpr int kStatus = 1023;
// The view fetches the edits as kFlux1415 + i, so they must stay consecutive, in rising frequency.
inline constexpr int kFlux1415 = 1024; // first of the six flux edits, 1024..1029
inline constexpr int kGetFlux = 1030;
inline constexpr int kCloseOut = 1035;
inline constexpr int kMoonFractionSpin = 1036;
inline constexpr int kRhcp = 1037;
inline constexpr int kLhcp = 1038;
inline constexpr int kAntennaId = 1039;
inline constexpr int kBeamFactorPrime = 1041;
// Each label's number is its edit's plus 18: edit 1026 and label 1044 both belong to 2800 MHz.
inline constexpr int kFluxLabel1415 = 1042; // six labels 1042..1047
inline constexpr int kFluxValuesGroup = 1048;
inline constexpr int kFluxStationGroup = 1049;
inline constexpr int kMoonFractionLabel = 1050;
inline constexpr int kTransmitterOn = 1051;
inline constexpr int kTransmitterOff = 1052;
inline constexpr int kTransmitterNone = 1053;
inline constexpr int kGt = 1054;
inline constexpr int kUsePreviousFlux = 1055;
inline constexpr int kBeamFactorCass = 1056;
inline constexpr int kAntennaList = 1058;
inline constexpr int kFillFromSky = 1060;

// Bitmap resources.
inline constexpr int kBannerBitmap = 141;
inline constexpr int kCalculateBitmap = 143;

} // namespace qlr::idc
