#pragma once

// A NOAA flux file given on the command line: read once, recognised by its product and,
// for a solar radio data file, parsed once for every test that takes its flux from it.

#include "flux/flux_choice.h"
#include "flux/flux_product.h"
#include "flux/radio_data.h"
#include "gt/evaluation.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qlr::cli {

struct FluxInput {
    std::string name; // as given
    std::string text;
    FluxProduct product = FluxProduct::kUnknown;
    std::optional<RadioData> radio;
};

// FileError ("cannot read FILE: ...") when the file cannot be read, is of another product
// or is a radio data file that does not read.
FluxInput ReadFluxInput(const std::string& name);

// --station: one of the observatories, or "nearest" (kNearestStation).
std::int32_t StationOrNearest(const std::string& name);

// --flux-day: "YYYY-MM-DD" as days since 1970; nothing for an empty text.
std::optional<std::int64_t> FluxDayOption(const std::string& text);

// The test's flux from the file; UsageError in the words of --flux-file, --flux-day or
// --station when none can be chosen.
FluxChoice ChooseFluxFrom(const FluxInput& file, std::optional<std::int64_t> day,
                          std::int32_t station, std::int64_t testTimeUtc, std::int32_t frequencyMHz,
                          const char* option = "--flux-file");

} // namespace qlr::cli
