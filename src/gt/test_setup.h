#pragma once

// The measurement record the form edits and the computations read, and the
// computation state they write. Construction values are those a new form starts with.

#include <array>
#include <cstdint>
#include <string>

namespace qlr {

// Radio groups deliver the index of the selected button, -1 when none is selected,
// so the fields hold plain 32-bit integers compared with these values.
enum MeasurementSource : std::int32_t { kSourceSolar = 0, kSourceMoon = 1, kSourceCassA = 2 };
enum AntennaType : std::int32_t { kAntennaPrimeFocus = 0, kAntennaCassegrain = 1 };
enum FluxStation : std::int32_t {
    kStationLearmonth = 0,
    kStationSanVito = 1,
    kStationSagHill = 2,
    kStationPenticton = 3,
    kStationPalehua = 4,
};
inline constexpr int kStationCount = 5;
// The observatories' names as NOAA's headings, the reports and the form write them.
inline constexpr std::array<const char*, kStationCount> kStationNames = {
    "Learmonth", "San Vito", "Sag Hill", "Penticton", "Palehua"};
enum Polarization : std::uint8_t { kPolarizationRhcp = 0, kPolarizationLhcp = 1 };
enum TransmitterState : std::int32_t {
    kTransmitterOn = 0,
    kTransmitterOff = 1,
    kTransmitterNone = 2, // the station has no transmitter
};

// NOAA publishes the solar radio flux at these frequencies; every flux array is in
// this order.
inline constexpr int kFluxCount = 6;
inline constexpr std::array<std::int32_t, kFluxCount> kFluxFrequenciesMHz = {1415, 2695, 2800,
                                                                             4995, 8800, 15400};

struct TestSetup {
    std::int32_t m_source = kSourceSolar;
    std::int32_t m_antennaType = kAntennaPrimeFocus;
    float m_antennaSize = 13.0f;     // metres (diameter)
    std::int32_t m_elevation = 35;   // degrees
    std::int32_t m_frequency = 2250; // MHz
    float m_noiseDelta = 19.01f;     // dB, cold sky to source (Y-factor)
    float m_moonFraction = 0.5f;     // illuminated fraction of the disc, 0..1
    float m_beamFactorPrime = 70.0f;
    float m_beamFactorCass = 59.0f;
    std::uint8_t m_polarization = kPolarizationRhcp;
    std::uint8_t m_polarizationSet = 0; // set once a polarization radio was clicked
    std::int32_t m_transmitter = kTransmitterOn;
    std::uint8_t m_transmitterSet = 0; // set once a transmitter radio was clicked
    std::string m_antennaId;
    std::int32_t m_station = kStationLearmonth;
    std::array<std::string, kFluxCount> m_fluxText; // solar flux units as typed or read
};

struct ComputationState {
    std::array<std::int32_t, kFluxCount> m_fluxValue{}; // solar flux units, 0 = none
    std::int32_t m_fluxInterval = 0; // pair used by the last solar calculation, 1..5
    // Indices of the flux values that pair really was (an observation's own pair can differ
    // from the interval's); -1 before a solar calculation.
    std::array<std::int32_t, 2> m_fluxPairIndex{-1, -1};
    float m_gt = 0.0f;            // dB/K
    float m_beamFactor = 0.0f;    // beam factor the last computation used
    std::uint8_t m_gtPending = 0; // a G/T waits to be added to the report
};

} // namespace qlr
