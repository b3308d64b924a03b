#include "flux_file.h"

#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qlr {
namespace {

// Each observatory's column, in the order of kStationNames. Palehua's values stand in the
// seventh column (offset 63); the one at 52 is a second Penticton column.
constexpr std::array<int, kStationCount> kColumnOffsets = {8, 19, 30, 41, 63};

// Frequency labels of the flux table, in the order of the flux arrays. The five-digit
// label's values stand one character further right.
constexpr std::array<std::string_view, kFluxCount> kKeys = {"1415", "2695", "2800",
                                                            "4995", "8800", "15400"};

constexpr std::size_t kLine1Scan = 100;
constexpr std::size_t kLine2Limit = 200;
constexpr std::size_t kStampStart = 8;
constexpr std::size_t kStampLength = 30;
constexpr std::size_t kWindow = 3;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string TimeStamp(std::string_view text) {
    std::size_t end1 = text.substr(0, kLine1Scan).find('\n');
    if (end1 == std::string_view::npos) {
        end1 = kLine1Scan; // the character at 100 is taken as the line end
    }
    const std::size_t start = end1 + 1;
    if (start >= text.size()) {
        return {};
    }
    std::string_view line2 = text.substr(start, kLine2Limit - start);
    line2 = line2.substr(0, line2.find('\n'));
    if (line2.size() <= kStampStart) {
        return {};
    }
    return std::string(line2.substr(kStampStart, kStampLength));
}

FluxEntry NoData() {
    return FluxEntry{kNoData, 0, false};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A carriage return ends a row like a line feed: CRLF files and old CR-only ones read as
// LF files do.
bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The key as a row label: only blanks before it on its line and a blank after it. An
// issue time such as "1415 UTC", a longer number or a comment never counts.
std::size_t FindRowLabel(std::string_view text, std::string_view key) {
    for (std::size_t p = text.find(key); p != std::string_view::npos; p = text.find(key, p + 1)) {
        const std::size_t after = p + key.size();
        if (after >= text.size() || !IsBlank(text[after])) {
            continue;
        }
        std::size_t before = p;
        while (before > 0 && IsBlank(text[before - 1])) {
            --before;
        }
        if (before == 0 || IsLineEnd(text[before - 1])) {
            return p;
        }
    }
    return std::string_view::npos;
}

FluxEntry Entry(std::string_view text, std::string_view key, int columnOffset) {
    const std::size_t p = FindRowLabel(text, key);
    if (p == std::string_view::npos) {
        return NoData();
    }
    std::size_t w = p + static_cast<std::size_t>(columnOffset) + (key.size() - 4);
    // The window must lie wholly on the key's line: a short row has no value there.
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", p), text.size());
    if (w + kWindow > lineEnd) {
        return NoData();
    }
    if (text[w + 1] == '-') {
        return NoData();
    }
    // Values are right-aligned: one of four digits or more begins before the window. Only
    // digits after the key count; the key itself is never part of a value.
    const std::size_t firstAfterKey = p + key.size();
    std::size_t width = kWindow;
    while (w > firstAfterKey && IsDigit(text[w - 1]) && IsDigit(text[w])) {
        --w;
        ++width;
    }
    const std::string_view window = text.substr(w, width);
    return FluxEntry{std::string(window), AtoiValue(window), true};
}

} // namespace

std::optional<int> ColumnOffset(std::int32_t station) {
    if (station < 0 || station >= kStationCount) {
        return std::nullopt;
    }
    return kColumnOffsets[static_cast<std::size_t>(station)];
}

std::string_view StationName(std::int32_t station) {
    if (station < 0 || station >= kStationCount) {
        return {};
    }
    return kStationNames[static_cast<std::size_t>(station)];
}

FluxReading ParseFluxFile(std::string_view text, std::int32_t station) {
    FluxReading reading;
    reading.timeStamp = TimeStamp(text);
    const std::optional<int> offset = ColumnOffset(station);
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        reading.entries[i] = offset ? Entry(text, kKeys[i], *offset) : NoData();
    }
    return reading;
}

std::optional<std::int64_t> NoaaIssueTime(const std::string& text) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.empty()) {
        return std::nullopt; // typed flux: no file, no issue time
    }
    int year = 0;
    char month[4] = {};
    int day = 0;
    int hhmm = 0;
    if (ScanC(text.c_str(), " %d %3s %d %d", &year, month, &day, &hhmm) != 4 || day < 1 ||
        day > 31 || hhmm < 0 || hhmm % 100 > 59 || hhmm / 100 > 23) {
        return std::nullopt;
    }
    for (unsigned m = 0; m < 12; ++m) {
        if (std::strcmp(month, kMonths[m]) == 0) {
            return DaysFromCivil(year, m + 1, static_cast<unsigned>(day)) * 86400 +
                   (hhmm / 100) * 3600 + (hhmm % 100) * 60;
        }
    }
    return std::nullopt;
}

} // namespace qlr
