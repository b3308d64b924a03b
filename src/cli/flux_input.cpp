#include "flux_input.h"

#include "cli_support.h"

namespace qlr::cli {

FluxInput ReadFluxInput(const std::string& name) {
    FluxInput file;
    file.name = name;
    file.text = ReadWholeFile(name);
    file.product = RecognizeFluxProduct(file.text);
    if (file.product == FluxProduct::kUnknown) {
        throw FileError("cannot read " + name + ": " + msg::kNotAFluxFile);
    }
    if (file.product == FluxProduct::kSolarRadioData) {
        RadioParse parse = ParseRadioData(file.text);
        if (!parse.data) {
            throw FileError("cannot read " + name + ": solar radio data, " + parse.error);
        }
        file.radio = std::move(parse.data);
    }
    return file;
}

std::int32_t StationOrNearest(const std::string& name) {
    if (name == "nearest") {
        return kNearestStation;
    }
    return Choice("--station", name,
                  std::array{words::kStations[0], words::kStations[1], words::kStations[2],
                             words::kStations[3], words::kStations[4], "nearest"});
}

std::optional<std::int64_t> FluxDayOption(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> day = ParseDayText(text);
    if (!day) {
        throw UsageError("--flux-day: '" + text + "' is not a day such as 2026-12-16");
    }
    return day;
}

FluxChoice ChooseFluxFrom(const FluxInput& file, std::optional<std::int64_t> day,
                          std::int32_t station, std::int64_t testTimeUtc, std::int32_t frequencyMHz,
                          const char* option) {
    if (file.product == FluxProduct::kCurrentIndices) {
        if (day) {
            throw UsageError("--flux-day: " + file.name +
                             " is a current-indices file, which holds one day only");
        }
        if (station == kNearestStation) {
            throw UsageError("--station nearest: " + file.name +
                             " is a current-indices file; nearest needs a solar radio data file");
        }
        return ChooseFlux(file.text, std::nullopt, station, testTimeUtc, frequencyMHz);
    }
    FluxChoice choice = ChooseRadioFlux(*file.radio, day, station, testTimeUtc, frequencyMHz);
    if (!choice.error.empty()) {
        throw UsageError(std::string(option) + ": " + file.name + ": " + choice.error +
                         (choice.dayMissing && !day
                              ? ": choose a day with --flux-day or give the test's --time"
                              : ""));
    }
    return choice;
}

} // namespace qlr::cli
