#include "flux_command.h"

#include "cli_support.h"
#include "flux/flux_file.h"
#include "gt/c_format.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace qlr::cli {

void AddFluxCommand(CLI::App& app, FluxOptions& o) {
    CLI::App* flux = app.add_subcommand(
        "flux", "Show the time stamp and the six flux values of a NOAA current-indices file");
    flux->add_option("FILE", o.file, "The NOAA file (noaadata.txt, noaalast.txt, ...)")->required();
    flux->add_option("--station", o.station, "learmonth, san-vito, sag-hill, penticton or palehua")
        ->type_name("NAME")
        ->capture_default_str();
    flux->add_flag("--json", o.json, "Print one JSON object instead of text");
}

int RunFlux(const FluxOptions& o) {
    const std::int32_t station = StationFromOption(o.station);
    const FluxReading reading = ParseFluxFile(ReadWholeFile(o.file), station);

    if (o.json) {
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < kFluxCount; ++i) {
            const FluxEntry& entry = reading.entries[i];
            values.push_back({{"frequency_mhz", kFluxFrequenciesMHz[i]},
                              {"text", Latin1ToUtf8(entry.text)},
                              {"value", entry.value},
                              {"found", entry.found}});
        }
        const nlohmann::ordered_json out = {{"time_stamp", Latin1ToUtf8(reading.timeStamp)},
                                            {"station", kStationOptionNames[station]},
                                            {"values", values}};
        std::cout << JsonText(out) << '\n';
        return kExitOk;
    }

    std::cout << "Time stamp:" << reading.timeStamp << '\n';
    std::cout << "Station: " << StationName(station) << '\n';
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        const FluxEntry& entry = reading.entries[i];
        // Texts are written whole, a NUL byte included.
        std::cout << FormatC("%5d MHz  ", kFluxFrequenciesMHz[i]);
        if (entry.found) {
            std::cout << '"' << entry.text << '"' << FormatC("  %d\n", entry.value);
        } else {
            std::cout << entry.text << '\n';
        }
    }
    return kExitOk;
}

} // namespace qlr::cli
