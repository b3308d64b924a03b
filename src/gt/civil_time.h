#pragma once

// Calendar dates to seconds since 1970 (UTC), for the time stamps the program reads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlr {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (month 1..12).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month; // 1..12
    unsigned day;   // 1..31
};

// The inverse of DaysFromCivil.
constexpr CivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Whether year-month-day names a real date (not 31 February).
constexpr bool IsCivilDate(std::int64_t y, unsigned m, unsigned d) {
    if (m < 1 || m > 12 || d < 1 || d > 31) {
        return false;
    }
    const CivilDate back = CivilFromDays(DaysFromCivil(y, m, d));
    return back.year == y && back.month == m && back.day == d;
}

// "2026-12-16" and back (nullopt when the text is not such a date).
std::string DayText(std::int64_t dayNumber);
std::optional<std::int64_t> ParseDayText(std::string_view text);

// "YYYY-MM-DDTHH:MMZ" for seconds since 1970.
std::string UtcMinuteText(std::int64_t utcSeconds);
// "YYYY-MM-DDTHH:MM:SSZ" (ISO 8601) for seconds since 1970.
std::string UtcSecondText(std::int64_t utcSeconds);

} // namespace qlr
