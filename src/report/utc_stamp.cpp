#include "utc_stamp.h"

#include "gt/c_format.h"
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

std::int64_t SystemClock::NowUtcSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string FormatUtcStamp(std::int64_t utcSeconds) {
    using namespace std::chrono;
    // Floor division so that moments before 1970 fall on the right day.
    std::int64_t days = utcSeconds / kSecondsPerDay;
    std::int64_t secondsOfDay = utcSeconds % kSecondsPerDay;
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
    return FormatC("UTC:%s %s %02u %02d:%02d:%02d %04d", kWeekdays[wd.c_encoding()],
                   kMonths[static_cast<unsigned>(ymd.month()) - 1],
                   static_cast<unsigned>(ymd.day()), hour, minute, second,
                   static_cast<int>(ymd.year()));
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
