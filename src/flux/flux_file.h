#pragma once

// Reads NOAA's current solar indices file: the issue time and, for one observatory, the
// solar radio flux at the six NOAA frequencies. Works on the text only; no file access.

#include "gt/test_setup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlr {

struct FluxEntry {
    std::string text;       // the value's characters as they stand, or "no data"
    std::int32_t value = 0; // atoi of text; 0 for "no data"
    bool found = false;     // false for "no data"
};

struct FluxReading {
    std::string timeStamp; // up to 30 characters of line 2, unchanged
    std::array<FluxEntry, kFluxCount> entries;
};

// Distance from the first character of a frequency label to an observatory's value
// column; nullopt for a station outside the enumeration.
std::optional<int> ColumnOffset(std::int32_t station);

// The observatory's name as reports and the form show it ("San Vito").
std::string_view StationName(std::int32_t station);

// Never fails and never reads beyond text: whatever cannot be found is "no data".
FluxReading ParseFluxFile(std::string_view text, std::int32_t station);

// NOAA's issue time (" 2025 Dec 19 2234 UTC") as seconds since 1970, if it reads as one.
std::optional<std::int64_t> NoaaIssueTime(const std::string& text);

} // namespace qlr
