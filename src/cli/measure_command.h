#pragma once

#include <string>

namespace qlr::cli {

// The options of "quillary-cli measure" as typed; checked when it runs.
struct MeasureOptions {
    std::string instrument; // HOST[:PORT]
    std::string preset;     // empty: noise-marker, or custom with --setup/--query
    std::string setup;
    std::string query;
    std::string readings;
    std::string phase = "both";
    std::string timeoutMs = "5000";
    bool json = false;
};

// Reads the noise from the instrument; FileError (exit 1) when it cannot be reached, times
// out or answers an error; UsageError for bad options.
int RunMeasure(const MeasureOptions& options);

} // namespace qlr::cli
