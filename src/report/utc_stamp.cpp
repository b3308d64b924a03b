/*
 * Converts between seconds since 1970 and the fixed 28-character stamp, and keeps the current one.
 * The layout is a contract of positions: FormatUtcStamp writes it, ParseUtcStamp checks it, and
 * TimeTag and Year cut their fields out unchecked. A new UtcStamp holds 28 blanks until
 * UpdateUtcStamp runs, so those cuts stay inside the text even then.
 */
#include "utc_stamp.h"

#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"

#include <array>
#include <chrono>

namespace qlr {
namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::int64_t kSecondsPerDay = 86400;

} // namespace

std::string FormatUtcStamp(std::int64_t utcSeconds) {
    using namespace std::chrono;
    // Floor division so that moments before 1970 fall on the right day.
    std::int64_t days = utcSeconds / kSecondsPerDay;
    std::int64_t secondsOfDay = utcSeconds % kSecondsPerDay;
    // The % operator keeps the sign: -1 gives day 0 and remainder -1, which becomes 86399 on day
    // -1, that is 23:59:59 on 31 December 1969.
    if (secondsOfDay < 0) {
        secondsOfDay += kSecondsPerDay;
        --days;
    }
    const sys_days day{std::chrono::days{days}};
    const year_month_day ymd{day};
    const weekday wd{day};
    const int hour = static_cast<int>(secondsOfDay / 3600);
    const int minute = static_cast<int>(secondsOfDay / 60 % 60);
    const int second = static_cast<int>(secondsOfDay % 60);
    // "UTC:%s %s %02u %02d:%02d:%02d %04d", without printf: a campaign writes one a row.
    std::string text = "UTC:";
    // c_encoding counts from 0 for Sunday, so kWeekdays must start with "Sun"; months count from
    // 1, hence the 1 taken off below.
    text += kWeekdays[wd.c_encoding()];
    text += ' ';
    text += kMonths[static_cast<unsigned>(ymd.month()) - 1];
    text += ' ';
    AppendZeroPadded(text, static_cast<unsigned>(ymd.day()), 2);
    text += ' ';
    AppendZeroPadded(text, hour, 2);
    text += ':';
    AppendZeroPadded(text, minute, 2);
    text += ':';
    AppendZeroPadded(text, second, 2);
    text += ' ';
    AppendZeroPadded(text, static_cast<int>(ymd.year()), 4);
    return text;
}

std::optional<std::int64_t> ParseUtcStamp(std::string_view stamp) {
    // "UTC:Wed Dec 05 09:03:00 2007", field by field.
    if (stamp.size() != kUtcStampLength || stamp.substr(0, 4) != "UTC:") {
        return std::nullopt;
    }
    // Ends at 12 when no name matches, which the check below refuses. The index starts at 0, so
    // the date conversion adds 1.
    int month = 0;
    while (month < 12 && stamp.substr(8, 3) != kMonths[static_cast<std::size_t>(month)]) {
        ++month;
    }
    // Returns -1 for anything but digits, so blanks and signs fail the range checks below. The
    // length check above keeps each substr inside the text.
    const auto number = [&stamp](std::size_t at, std::size_t length) -> int {
        int value = 0;
        for (const char c : stamp.substr(at, length)) {
            if (c < '0' || c > '9') {
                return -1;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int day = number(12, 2), hour = number(15, 2), minute = number(18, 2),
              second = number(21, 2), year = number(24, 4);
    // Second 60 is let through for a leap second; it comes out as the first second of the next
    // minute.
    if (month == 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60 || year < 0 || stamp[11] != ' ' || stamp[14] != ' ' ||
        stamp[17] != ':' || stamp[20] != ':' || stamp[23] != ' ') {
        return std::nullopt;
    }
    return DaysFromCivil(year, month + 1, day) * kSecondsPerDay + hour * 3600 + minute * 60 +
           second;
}

UtcStamp::UtcStamp() : text_(kUtcStampLength, ' ') {}

void UtcStamp::UpdateUtcStamp(const Clock& clock) {
    text_ = FormatUtcStamp(clock.NowUtcSeconds());
}

std::string UtcStamp::TimeTag() const {
    std::string tag(1, '[');
    tag.append(text_, 15, 8);
    tag += ']';
    return tag;
}

std::int32_t UtcStamp::Year() const {
    return AtoiValue(std::string_view(text_).substr(24, 4));
}

} // namespace qlr
