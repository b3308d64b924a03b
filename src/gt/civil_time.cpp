/*
 * Writes day numbers and UTC seconds as fixed-layout text and reads a day back. The calendar
 * arithmetic sits in the header's constexpr functions; the code here splits seconds into whole
 * days and a remainder, lets DayText write the date and appends the time of day.
 */
#include "civil_time.h"

#include "c_format.h"

#include <charconv>

namespace qlr {
namespace {

// from_chars accepts a leading minus, so "-5" gives -5 and the caller must check the range. Empty
// text or a leftover character gives nullopt.
std::optional<std::int64_t> Digits(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string DayText(std::int64_t dayNumber) {
    const CivilDate d = CivilFromDays(dayNumber);
    std::string text;
    text.reserve(20);
    AppendZeroPadded(text, static_cast<long long>(d.year), 4);
    text += '-';
    AppendZeroPadded(text, d.month, 2);
    text += '-';
    AppendZeroPadded(text, d.day, 2);
    return text;
}

std::optional<std::int64_t> ParseDayText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const std::optional<std::int64_t> y = Digits(text.substr(0, 4));
    const std::optional<std::int64_t> m = Digits(text.substr(5, 2));
    const std::optional<std::int64_t> d = Digits(text.substr(8, 2));
    // The lower bounds are tested before the casts to unsigned, which would turn -1 into a huge
    // value. "2026-02-31" passes them and is refused by IsCivilDate.
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 ||
        !IsCivilDate(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d))) {
        return std::nullopt;
    }
    return DaysFromCivil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
}

std::string UtcMinuteText(std::int64_t utcSeconds) {
    // Rounds down rather than toward zero: -1 gives day -1 with minute 1439 left, so
    // 1969-12-31T23:59Z.
    const std::int64_t days = (utcSeconds >= 0 ? utcSeconds : utcSeconds - 86399) / 86400;
    const std::int64_t minutes = (utcSeconds - days * 86400) / 60;
    std::string text = DayText(days);
    text += 'T';
    AppendZeroPadded(text, minutes / 60, 2);
    text += ':';
    AppendZeroPadded(text, minutes % 60, 2);
    text += 'Z';
    return text;
}

std::string UtcSecondText(std::int64_t utcSeconds) {
    const std::int64_t days = (utcSeconds >= 0 ? utcSeconds : utcSeconds - 86399) / 86400;
    const std::int64_t rest = utcSeconds - days * 86400;
    std::string text = DayText(days);
    text += 'T';
    AppendZeroPadded(text, rest / 3600, 2);
    text += ':';
    AppendZeroPadded(text, rest / 60 % 60, 2);
    text += ':';
    AppendZeroPadded(text, rest % 60, 2);
    text += 'Z';
    return text;
}

} // namespace qlr
