#include "flux_spectrum.h"

#include "gt/test_setup.h"

namespace qlr {

FluxSpectrum BuildFluxSpectrum(std::string_view fileText, std::int32_t selectedStation,
                               const std::optional<SolarSegment>& segment) {
    FluxSpectrum spectrum;
    spectrum.selected = selectedStation;
    for (std::int32_t s = 0; s < kStationCount; ++s) {
        const FluxReading reading = ParseFluxFile(fileText, s);
        spectrum.timeStamp = reading.timeStamp;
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
                station.missingMHz.push_back(kFluxFrequenciesMHz[i]);
            }
        }
    }
    if (segment && segment->low.fluxSfu > 0 && segment->high.fluxSfu > 0) {
        spectrum.segment = segment;
        spectrum.marker = SpectrumPoint{segment->testFrequencyMHz, segment->testFluxSfu};
    }
    return spectrum;
}

} // namespace qlr
