/*
 * Checks a status log that puts its newest line on top, ends lines with CR LF and has to stay
 * within StatusLog::kMaxLength. Time reaches the log in two steps: UpdateUtcStamp takes it from
 * the fixed clock into the stamp, and the log is handed only the stamp. Moving the clock alone
 * therefore leaves the tags as they were. Each test gets a fresh fixture whose log already holds
 * the start line.
 */
#include "report/status_log.h"
#include "report/utc_stamp.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>
#include <string>

namespace qlr {
namespace {

using qlr::test_support::FixedClock;

constexpr std::int64_t kDec05 = 1196845380; // UTC:Wed Dec 05 09:03:00 2007

class StatusLogTest : public ::testing::Test {
protected:
    FixedClock clock{kDec05};
    UtcStamp stamp;
    StatusLog log;

    void SetUp() override {
        // The stamp has to be refreshed before Start, which writes the stamp's text into the first
        // line.
        stamp.UpdateUtcStamp(clock);
        log.Start(stamp);
    }
};

TEST_F(StatusLogTest, StartsWithTheStartLineWithoutTimeTag) {
    EXPECT_EQ(log.Text(), "Application started: UTC:Wed Dec 05 09:03:00 2007\r\n");
}

TEST_F(StatusLogTest, NewestFirstWithTheTagOfTheLastRefresh) {
    clock.Set(kDec05 + 7);
    stamp.UpdateUtcStamp(clock);
    log.PostStatus("Retrieving solar flux data ", stamp);
    // Without a trailing space the tag follows the message directly, as in "05[09:03:07]".
    log.PostStatus("Solar Flux file time stamp: 2007 Dec 05", stamp);
    clock.Set(kDec05 + 3600); // not refreshed: the next line still carries 09:03:07
    log.PostStatus("Test data added to report file ", stamp);
    EXPECT_EQ(log.Text(), "Test data added to report file [09:03:07]\r\n"
                          "Solar Flux file time stamp: 2007 Dec 05[09:03:07]\r\n"
                          "Retrieving solar flux data [09:03:07]\r\n"
                          "Application started: UTC:Wed Dec 05 09:03:00 2007\r\n");

    log.Start(stamp);
    EXPECT_EQ(log.Text(), "Application started: UTC:Wed Dec 05 09:03:07 2007\r\n")
        << "a restart replaces the whole log";
}

TEST_F(StatusLogTest, NeverExceeds1999CharactersAndDropsOnlyWholeOldestLines) {
    for (int i = 0; i < 200; ++i) {
        log.PostStatus("Message number " + std::to_string(i) + " ", stamp);
        ASSERT_LE(log.Text().size(), StatusLog::kMaxLength) << "after message " << i;
    }
    const std::string& text = log.Text();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Message number 199 [09:03:00]\r\n", 0), 0u) << "newest first";
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the oldest kept line is whole";
    // Every kept line is one of ours, in order, with nothing cut.
    std::size_t pos = 0;
    int expected = 199;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(text.substr(pos, end - pos),
                  "Message number " + std::to_string(expected) + " [09:03:00]");
        --expected;
        pos = end + 2;
    }
    // Adding one more line drops no more than needed to make room.
    EXPECT_GT(text.size() + 31, StatusLog::kMaxLength);
}

TEST_F(StatusLogTest, AMessageLongerThanTheLogIsCutToFit) {
    log.PostStatus(std::string(3000, 'x'), stamp);
    EXPECT_EQ(log.Text().size(), StatusLog::kMaxLength);
    EXPECT_EQ(log.Text().substr(log.Text().size() - 2), "\r\n");
    // These 17 characters find no room beside a full log, so the cut line is dropped whole.
    log.PostStatus("after", stamp);
    EXPECT_EQ(log.Text(), "after[09:03:00]\r\n") << "the over-long line no longer fits";
}

} // namespace
} // namespace qlr
