/*
 * Checks the fixed-width UTC text in both directions, from seconds since 1970 to text and back,
 * and the stamp object that holds one such text. The stamp changes only through UpdateUtcStamp;
 * its time tag and year come from that last refresh, not from the clock.
 */
#include "report/utc_stamp.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

namespace qlr {
namespace {

using qlr::test_support::FixedClock;

TEST(FormatUtcStamp, AsctimeLayoutWithTwoDigitDay) {
    // The -1 row needs days and seconds rounded down: rounding toward zero would land on 1 January
    // 1970 instead of the evening before.
    const std::pair<std::int64_t, const char*> rows[] = {
        {0, "UTC:Thu Jan 01 00:00:00 1970"},
        {1196845380, "UTC:Wed Dec 05 09:03:00 2007"}, // the 5th: leading zero
        {1197729007, "UTC:Sat Dec 15 14:30:07 2007"},
        {1709251199, "UTC:Thu Feb 29 23:59:59 2024"}, // leap day
        {951912000, "UTC:Wed Mar 01 12:00:00 2000"},
        {-1, "UTC:Wed Dec 31 23:59:59 1969"},
        {2147483648, "UTC:Tue Jan 19 03:14:08 2038"}, // past 32-bit time_t
    };
    for (const auto& [seconds, text] : rows) {
        const std::string stamp = FormatUtcStamp(seconds);
        EXPECT_EQ(stamp, text) << seconds;
        // The length must not vary with the date, since fields are found by their position in the
        // text.
        EXPECT_EQ(stamp.size(), kUtcStampLength);
    }
}

TEST(UtcStamp, ChangesOnlyWhenUpdatedAndIsReadByPosition) {
    FixedClock clock(1197729007);
    UtcStamp stamp;
    stamp.UpdateUtcStamp(clock);
    EXPECT_EQ(stamp.Text(), "UTC:Sat Dec 15 14:30:07 2007");
    EXPECT_EQ(stamp.TimeTag(), "[14:30:07]");
    EXPECT_EQ(stamp.Year(), 2007);

    clock.Set(1709251199);
    EXPECT_EQ(stamp.TimeTag(), "[14:30:07]") << "the stamp keeps the time of its last refresh";
    stamp.UpdateUtcStamp(clock);
    EXPECT_EQ(stamp.TimeTag(), "[23:59:59]");
    EXPECT_EQ(stamp.Year(), 2024);
}

TEST(ParseUtcStamp, ReadsBackWhatWasWrittenAndNothingElse) {
    for (const std::int64_t t : {0LL, 1197729007LL, 1709251199LL, 1797523200LL}) {
        EXPECT_EQ(ParseUtcStamp(FormatUtcStamp(t)), t) << t;
    }
    // Each text breaks one thing in a valid stamp: a digit short, an unknown month, hour 24, a
    // letter in the day, a lower-case prefix, dashes for colons.
    for (const char* text : {"UTC:Sat Dec 15 14:30:07 200", "UTC:Sat Dez 15 14:30:07 2007",
                             "UTC:Sat Dec 15 24:30:07 2007", "UTC:Sat Dec 1x 14:30:07 2007",
                             "utc:Sat Dec 15 14:30:07 2007", "UTC:Sat Dec 15 14-30-07 2007"}) {
        EXPECT_FALSE(ParseUtcStamp(text)) << text;
    }
}

} // namespace
} // namespace qlr
