#pragma once

// The program's one notion of "now": a 28-character text such as
// "UTC:Wed Dec 05 09:03:00 2007", refreshed only at set moments and read by position
// for report names, entries, status time tags and the Cass-A year.

#include "system/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlr {

inline constexpr std::size_t kUtcStampLength = 28;

// The stamp for a moment: asctime's layout with a two-digit day and no line end.
std::string FormatUtcStamp(std::int64_t utcSeconds);
// The moment a stamp stands for; nothing when the text is not one (a hand edit).
std::optional<std::int64_t> ParseUtcStamp(std::string_view stamp);

class UtcStamp {
public:
    UtcStamp();

    void UpdateUtcStamp(const Clock& clock);

    const std::string& Text() const { return text_; }
    // "[hh:mm:ss]": positions 15 to 22 in brackets.
    std::string TimeTag() const;
    // Positions 24 to 27 read as a decimal integer.
    std::int32_t Year() const;

private:
    std::string text_;
};

} // namespace qlr
