#pragma once

// NOAA's "Solar Radio Data" product: the daily local-noon flux of each observatory for
// the last 7 (7day_rad.txt) or 45 days (45day_rad.txt), oldest day first. Works on the
// text only; standard library only.

#include "gt/civil_time.h"
#include "gt/test_setup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

inline constexpr std::int32_t kRadioNoData = -1;    // NOAA's "Missing Data"
inline constexpr std::int32_t kRadioMaxSfu = 99999; // the widest number the columns hold

// One observatory column, as the two heading lines name it.
struct RadioColumn {
    std::string name;                 // "San Vito"
    std::int32_t station = -1;        // FluxStation, -1 for an observatory we do not use
    std::int32_t observedMinutes = 0; // UTC time of the observation, minutes after midnight
};

struct RadioDay {
    std::int64_t dayNumber = 0; // days since 1970-01-01
    // Per column, the value at each NOAA flux frequency (kFluxFrequenciesMHz); -1 = no data.
    std::vector<std::array<std::int32_t, kFluxCount>> values;
};

struct RadioData {
    std::string issued;                    // the ":Issued:" text, "0245 UTC 16 Dec 2026"
    std::optional<std::int64_t> issuedUtc; // seconds since 1970
    std::vector<RadioColumn> columns;
    std::vector<RadioDay> days; // oldest first, one per date
    // A text of several issues: each one's ":Issued:" text, oldest first, and the days more
    // than one of them gave (the newest issue's values stand).
    std::vector<std::string> issuesMerged;
    std::vector<std::int64_t> daysGivenAgain;
};

struct RadioParse {
    std::optional<RadioData> data;
    std::string error; // why not, with the line number
};

// Headings with or without "#"; several issues in one text are each read under their own
// headings and merged. Refused with the line: a cut last line or last day, a day or a
// frequency given twice in one issue, a value outside -1..99999.
RadioParse ParseRadioData(std::string_view text);

// Several issues of the product into one: for each day the newest issue's block wins
// (later issues fill in observatories that reported late). Columns are matched by name and
// time; the newest issue's order is kept.
std::optional<RadioData> MergeRadioData(std::vector<RadioData> issues);

// The data in NOAA's published layout (the six frequencies this program reads), such that
// reading it back gives the same data.
std::string RadioDataText(const RadioData& data);

// The UTC time (seconds since 1970) of a column's observation on a day.
std::int64_t ObservedUtc(const RadioData& data, const RadioDay& day, int column);

// The first column of the station (Penticton's first is its 1700 UTC one), or -1.
int StationColumn(const RadioData& data, std::int32_t station);

} // namespace qlr
