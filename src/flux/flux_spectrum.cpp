/*
 * Turns the text of one NOAA file into chart data for all observatories. The product is recognised
 * once; then each station gets a FluxReading by the route that suits the product, and one shared
 * loop sorts its six entries into points and missing frequencies. The segment of the last
 * calculation is added at the end, independently of the file.
 */
#include "flux_spectrum.h"

#include "flux_choice.h"
#include "flux_product.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/test_setup.h"

namespace qlr {

FluxSpectrum BuildFluxSpectrum(std::string_view fileText, std::int32_t selectedStation,
                               const std::optional<SolarSegment>& segment,
                               std::optional<std::int64_t> radioDay) {
    FluxSpectrum spectrum;
    spectrum.selected = selectedStation;
    const FluxProduct product = RecognizeFluxProduct(fileText);
    std::optional<RadioData> radio;
    const RadioDay* day = nullptr;
    if (product == FluxProduct::kSolarRadioData) {
        // A parse error is not passed on: without data the stations simply have no points.
        radio = ParseRadioData(fileText).data;
        for (const RadioDay& d : radio ? radio->days : std::vector<RadioDay>{}) {
            if (!radioDay || d.dayNumber == *radioDay) {
                day = &d; // the asked day, else the latest
            }
        }
    }
    for (std::int32_t s = 0; s < kStationCount; ++s) {
        FluxReading reading;
        if (product == FluxProduct::kCurrentIndices) {
            // ParseFluxFile reads one observatory at a time, so the text is parsed again for each
            // station.
            reading = ParseFluxFile(fileText, s);
        } else if (day && StationColumn(*radio, s) >= 0) {
            reading.timeStamp = radio->issued + ", " + DayText(day->dayNumber);
            reading.entries = RadioEntries(*radio, *day, StationColumn(*radio, s));
        } else {
            // A station without a column keeps its place in the result, with all six frequencies
            // listed as missing.
            reading.entries.fill(FluxEntry{kNoData, 0, false});
        }
        // An empty stamp from a later station must not wipe one already found. If station 0 has no
        // column but station 2 has, the stamp comes from station 2.
        if (s == 0 || !reading.timeStamp.empty()) {
            spectrum.timeStamp = reading.timeStamp;
        }
        StationSpectrum& station = spectrum.stations[static_cast<std::size_t>(s)];
        station.station = s;
        station.name = std::string(StationName(s));
        for (std::size_t i = 0; i < kFluxCount; ++i) {
            const FluxEntry& entry = reading.entries[i];
            // A log axis has no place for zero or negative flux: those are left out too.
            if (entry.found && entry.value > 0) {
                station.points.push_back({static_cast<double>(kFluxFrequenciesMHz[i]),
                                          static_cast<double>(entry.value)});
            } else {
                // Points and missing frequencies together make six for each station; a value of 0
                // lands here although it was found.
                station.missingMHz.push_back(kFluxFrequenciesMHz[i]);
            }
        }
    }
    // Both ends must be positive for the log axis. Segment and marker are set together, so one is
    // not shown without the other.
    if (segment && segment->low.fluxSfu > 0 && segment->high.fluxSfu > 0) {
        spectrum.segment = segment;
        spectrum.marker = SpectrumPoint{segment->testFrequencyMHz, segment->testFluxSfu};
    }
    return spectrum;
}

} // namespace qlr
