#include "flux_command.h"

#include "cli_support.h"
#include "flux/flux_file.h"
#include "flux_input.h"
#include "gt/c_format.h"

#include <iostream>

namespace qlr::cli {
namespace {

nlohmann::ordered_json ValuesJson(const std::array<FluxEntry, kFluxCount>& entries) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        const FluxEntry& entry = entries[i];
        values.push_back({{"frequency_mhz", kFluxFrequenciesMHz[i]},
                          {"text", Latin1ToUtf8(entry.text)},
                          {"value", entry.value},
                          {"found", entry.found}});
    }
    return values;
}

void PrintValues(const std::array<FluxEntry, kFluxCount>& entries) {
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        const FluxEntry& entry = entries[i];
        // Texts are written whole, a NUL byte included.
        std::cout << FormatC("%5d MHz  ", kFluxFrequenciesMHz[i]);
        if (entry.found) {
            std::cout << '"' << entry.text << '"' << FormatC("  %d\n", entry.value);
        } else {
            std::cout << entry.text << '\n';
        }
    }
}

// Every day of a radio data file, for every observatory or the one named.
int PrintDays(const FluxInput& file, std::optional<std::int32_t> onlyStation, bool json) {
    const RadioData& data = *file.radio;
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    std::string text = "Issued: " + data.issued + " (NOAA solar radio data)\n";
    // Several issues in one file: each read under its own headings; a day they share is
    // the latest issue's, as NOAA issues them.
    nlohmann::ordered_json again = nlohmann::ordered_json::array();
    if (data.issuesMerged.size() > 1) {
        text += "Issues: " + std::to_string(data.issuesMerged.size()) + " (";
        for (std::size_t i = 0; i < data.issuesMerged.size(); ++i) {
            text += (i ? "; " : "") + data.issuesMerged[i];
        }
        text += "), each read under its own headings\n";
        if (!data.daysGivenAgain.empty()) {
            text += "Days given in more than one issue, from the latest:";
            for (const std::int64_t d : data.daysGivenAgain) {
                text += " " + DayText(d);
                again.push_back(DayText(d));
            }
            text += '\n';
        }
    }
    text += FormatC("%-10s  %-10s %-6s", "Day", "Station", "UTC");
    for (const std::int32_t mhz : kFluxFrequenciesMHz) {
        text += FormatC(" %8d", mhz);
    }
    text += '\n';
    for (const RadioDay& day : data.days) {
        nlohmann::ordered_json stations = nlohmann::ordered_json::array();
        // Every column is an observation: Penticton's three each on a line.
        for (int column = 0; column < static_cast<int>(data.columns.size()); ++column) {
            const std::int32_t s = data.columns[static_cast<std::size_t>(column)].station;
            if (s < 0 || (onlyStation && *onlyStation != s)) {
                continue;
            }
            const std::int64_t observed = ObservedUtc(data, day, column);
            const auto entries = RadioEntries(data, day, column);
            stations.push_back({{"station", words::kStations[static_cast<std::size_t>(s)]},
                                {"observed_utc", UtcMinuteText(observed)},
                                {"values", ValuesJson(entries)}});
            text += FormatC("%-10s  %-10s %-6s", DayText(day.dayNumber).c_str(), kStationNames[s],
                            UtcMinuteText(observed).substr(11, 5).c_str());
            for (const FluxEntry& entry : entries) {
                text += FormatC(" %8s", entry.text.c_str());
            }
            text += '\n';
        }
        days.push_back({{"day", DayText(day.dayNumber)}, {"stations", stations}});
    }
    if (json) {
        nlohmann::ordered_json out = {{"product", FluxProductName(file.product)},
                                      {"issued", Latin1ToUtf8(data.issued)},
                                      {"days", days}};
        if (data.issuesMerged.size() > 1) {
            nlohmann::ordered_json issued = nlohmann::ordered_json::array();
            for (const std::string& i : data.issuesMerged) {
                issued.push_back(Latin1ToUtf8(i));
            }
            out["issues"] = issued;
            out["days_given_again"] = again;
        }
        std::cout << JsonText(out) << '\n';
    } else {
        std::cout << text;
    }
    return kExitOk;
}

} // namespace

int RunFlux(const FluxOptions& o) {
    const std::int32_t station = StationFromOption(o.station);
    const std::optional<std::int64_t> day = FluxDayOption(o.day);
    const FluxInput file = ReadFluxInput(o.file);
    if (file.product == FluxProduct::kSolarRadioData && !day) {
        return PrintDays(file, o.stationGiven ? std::optional(station) : std::nullopt, o.json);
    }
    if (day && file.product != FluxProduct::kSolarRadioData) {
        throw UsageError("--day: " + o.file +
                         " is a current-indices file, which holds one day only");
    }
    FluxChoice choice;
    if (day) {
        choice = ChooseRadioDayValues(*file.radio, *day, station);
        if (!choice.error.empty()) {
            throw UsageError("--day: " + o.file + ": " + choice.error);
        }
    } else {
        choice = ChooseFluxFrom(file, day, station, 0, kFluxFrequenciesMHz.front(), "--day");
    }
    const std::string timeStamp =
        day ? choice.fluxFileTime : ParseFluxFile(file.text, station).timeStamp;

    if (o.json) {
        nlohmann::ordered_json out = {{"time_stamp", Latin1ToUtf8(timeStamp)},
                                      {"station", words::kStations[station]},
                                      {"values", ValuesJson(choice.entries)}};
        if (day) {
            out["day"] = DayText(*day);
            out["observed_utc"] = UtcMinuteText(*choice.source.observedUtc);
        }
        std::cout << JsonText(out) << '\n';
        return kExitOk;
    }

    std::cout << "Time stamp:" << (day ? " " : "") << timeStamp << '\n';
    std::cout << "Station: " << StationName(station) << '\n';
    if (day) {
        std::cout << "Day: " << DayText(*day) << '\n';
        std::cout << "Observed: " << UtcMinuteText(*choice.source.observedUtc) << '\n';
    }
    PrintValues(choice.entries);
    return kExitOk;
}

} // namespace qlr::cli
