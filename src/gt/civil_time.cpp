#include "civil_time.h"

#include <charconv>
#include <cstdio>

namespace qlr {
namespace {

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
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(d.year), d.month,
                  d.day);
    return text;
}

std::optional<std::int64_t> ParseDayText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const std::optional<std::int64_t> y = Digits(text.substr(0, 4));
    const std::optional<std::int64_t> m = Digits(text.substr(5, 2));
    const std::optional<std::int64_t> d = Digits(text.substr(8, 2));
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 ||
        !IsCivilDate(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d))) {
        return std::nullopt;
    }
    return DaysFromCivil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
}

std::string UtcMinuteText(std::int64_t utcSeconds) {
    const std::int64_t days = (utcSeconds >= 0 ? utcSeconds : utcSeconds - 86399) / 86400;
    const std::int64_t minutes = (utcSeconds - days * 86400) / 60;
    char text[16];
    std::snprintf(text, sizeof text, "T%02d:%02dZ", static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return DayText(days) + text;
}

std::string UtcSecondText(std::int64_t utcSeconds) {
    const std::int64_t days = (utcSeconds >= 0 ? utcSeconds : utcSeconds - 86399) / 86400;
    const std::int64_t rest = utcSeconds - days * 86400;
    char text[16];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return DayText(days) + text;
}

} // namespace qlr
