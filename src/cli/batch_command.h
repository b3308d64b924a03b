#pragma once

// "quillary-cli batch": a measurement campaign from a CSV file, one computed row per input
// row, streamed, with per-row errors, an optional report and a progress line.

#include <string>

namespace qlr::cli {

struct BatchOptions {
    std::string input = "-";
    std::string output;
    std::string format = "csv";
    std::string report;
    std::string fluxFile;
    std::string station = "learmonth"; // or "nearest"
    std::string fluxDay;
    std::string year;
    std::string fluxPair;      // table or bracketing; empty: the table's
    std::string groundStation; // for rows without a ground_station column
    std::string progress = "auto";
};

// 0 when every row computed, 2 when a row had an error (all rows are still written),
// 1 when a file cannot be read or written, 130 when interrupted.
int RunBatch(const BatchOptions& options);

} // namespace qlr::cli
