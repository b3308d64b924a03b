#include "flux_choice.h"

#include "flux_product.h"
#include "gt/conversions.h"
#include "gt/flux_interval.h"
#include "gt/judgement.h"

#include <cstdlib>

namespace qlr {
namespace {

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

const RadioDay* FindDay(const RadioData& data, std::int64_t dayNumber) {
    for (const RadioDay& day : data.days) {
        if (day.dayNumber == dayNumber) {
            return &day;
        }
    }
    return nullptr;
}

} // namespace

std::array<FluxEntry, kFluxCount> RadioEntries(const RadioData&, const RadioDay& day, int column) {
    std::array<FluxEntry, kFluxCount> entries;
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        const std::int32_t v = day.values[static_cast<std::size_t>(column)][i];
        entries[i] = v >= 0 ? FluxEntry{std::to_string(v), v, true} : FluxEntry{kNoData, 0, false};
    }
    return entries;
}

FluxChoice ChooseRadioFlux(const RadioData& data, std::optional<std::int64_t> dayNumber,
                           std::int32_t station, std::int64_t testTimeUtc,
                           std::int32_t frequencyMHz) {
    FluxChoice choice;
    choice.source.product = std::string(FluxProductName(FluxProduct::kSolarRadioData));
    choice.source.issued = data.issued;
    choice.source.issuedUtc = data.issuedUtc;
    choice.fluxFileTime = data.issued;
    const std::int64_t wanted =
        dayNumber.value_or((testTimeUtc >= 0 ? testTimeUtc : testTimeUtc - 86399) / 86400);
    const RadioDay* day = FindDay(data, wanted);
    if (!day) {
        choice.error = "no flux for " + DayText(wanted) + " in the file";
        if (!data.days.empty()) {
            choice.error += " (it holds " + DayText(data.days.front().dayNumber) + " to " +
                            DayText(data.days.back().dayNumber) + ")";
        }
        return choice;
    }
    choice.source.dayNumber = day->dayNumber;

    // Each observatory once: Penticton's first column stands for it.
    int chosen = -1;
    std::int64_t bestDistance = 0;
    const FluxInterval pair = FluxIntervalPair(FluxIntervalFor(frequencyMHz));
    for (std::int32_t s = 0; s < kStationCount; ++s) {
        const int column = StationColumn(data, s);
        if (column < 0) {
            continue;
        }
        const auto& values = day->values[static_cast<std::size_t>(column)];
        choice.observatories.push_back({s, {}});
        for (std::size_t i = 0; i < kFluxCount; ++i) {
            choice.observatories.back().fluxSfu[i] = values[i] > 0 ? values[i] : 0;
        }
        if (station == kNearestStation) {
            const bool hasPair = values[static_cast<std::size_t>(pair.lowIndex)] > 0 &&
                                 values[static_cast<std::size_t>(pair.highIndex)] > 0;
            const std::int64_t distance = std::llabs(ObservedUtc(data, *day, column) - testTimeUtc);
            if (hasPair && (chosen < 0 || distance < bestDistance)) {
                chosen = column;
                bestDistance = distance;
            }
        } else if (s == station) {
            chosen = column;
        }
    }
    if (chosen < 0) {
        choice.error = station == kNearestStation
                           ? "no observatory has both values at " + std::to_string(pair.lowMHz) +
                                 " and " + std::to_string(pair.highMHz) + " MHz on " +
                                 DayText(day->dayNumber)
                           : "the file has no column for " + std::string(StationName(station));
        return choice;
    }
    choice.source.station = data.columns[static_cast<std::size_t>(chosen)].station;
    choice.source.observedUtc = ObservedUtc(data, *day, chosen);
    choice.entries = RadioEntries(data, *day, chosen);
    return choice;
}

FluxChoice ChooseFlux(std::string_view text, std::optional<std::int64_t> dayNumber,
                      std::int32_t station, std::int64_t testTimeUtc, std::int32_t frequencyMHz) {
    switch (RecognizeFluxProduct(text)) {
    case FluxProduct::kCurrentIndices: {
        FluxChoice choice;
        if (dayNumber) {
            choice.error = "a current-indices file holds one day only: choose no day";
            return choice;
        }
        if (station == kNearestStation) {
            choice.error = "nearest needs a solar radio data file";
            return choice;
        }
        const FluxReading reading = ParseFluxFile(text, station);
        choice.entries = reading.entries;
        choice.fluxFileTime = reading.timeStamp;
        choice.source.product = std::string(FluxProductName(FluxProduct::kCurrentIndices));
        choice.source.issued = Trimmed(reading.timeStamp);
        choice.source.issuedUtc = NoaaIssueTime(reading.timeStamp);
        choice.source.station = station;
        return choice;
    }
    case FluxProduct::kSolarRadioData: {
        RadioParse parse = ParseRadioData(text);
        if (!parse.data) {
            FluxChoice choice;
            choice.error = "not a readable solar radio data file: " + parse.error;
            return choice;
        }
        return ChooseRadioFlux(*parse.data, dayNumber, station, testTimeUtc, frequencyMHz);
    }
    case FluxProduct::kUnknown:
        break;
    }
    FluxChoice choice;
    choice.error = msg::kNotAFluxFile;
    return choice;
}

} // namespace qlr
