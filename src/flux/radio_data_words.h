#pragma once

// The words of NOAA's solar radio data layout, for its reader and writer: lines and
// blank-separated tokens, month names, dates, HHMM times and the issue time.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qlr::radio_words {

inline constexpr std::array<std::string_view, 12> kMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c);
bool EqualNoCase(std::string_view a, std::string_view b);
// The text's lines without their ends and trailing blanks.
std::vector<std::string_view> Lines(std::string_view text);
// A line's blank-separated tokens.
std::vector<std::string_view> Split(std::string_view line);
// A whole token as an integer.
std::optional<std::int64_t> Integer(std::string_view token);
// Days since 1970 of year, "Dec" and day.
std::optional<std::int64_t> Day(std::int64_t year, std::string_view month, std::int64_t day);
// "0245" -> 165
std::optional<std::int32_t> HhmmMinutes(std::string_view token);
// ":Issued: 0245 UTC 16 Dec 2026" (the text after the tag) in seconds since 1970.
std::optional<std::int64_t> IssueTime(std::string_view text);

} // namespace qlr::radio_words
