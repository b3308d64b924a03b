/*
 * Pins the number and date texts of the program to what the C library's scanf, printf and atoi do
 * in the C locale. Tables of input and expected output cover the readers and writers, and where
 * possible the library is run beside them as the reference. Another test switches the process to a
 * German locale and back, to show that the conversions do not follow it. The date functions are
 * compared with printf-style output over nearly ten thousand years.
 */
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace qlr {
namespace {

TEST(ReadDecimal, ReadsLikeScanfLf) {
    // Reading skips leading blanks and stops at the first character that cannot continue the
    // number, so "19,01" gives 19. Without a single digit there is no value at all, which differs
    // from reading 0.
    const std::pair<const char*, std::optional<float>> rows[] = {
        {"13", 13.0f},       {"13.00", 13.0f},      {"  12.5m", 12.5f}, {"12.5m", 12.5f},
        {"\t-2.5", -2.5f},   {".5", 0.5f},          {"1e3", 1000.0f},   {"19.01", 19.01f},
        {"19,01", 19.0f},    {"m12", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"-", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(ReadDecimal(text), expected) << '"' << text << '"';
    }
    // The float nearest 19.01, not 19.01 itself.
    EXPECT_EQ(static_cast<double>(*ReadDecimal("19.01")), 19.010000228881836);
    EXPECT_TRUE(std::isinf(*ReadDecimal("inf")));
    // 1e39 fits a double but exceeds the largest float, about 3.4e38. The result is infinity, not
    // an empty value.
    EXPECT_TRUE(std::isinf(*ReadDecimal("1e39"))) << "narrowing overflows to infinity";

    std::size_t used = 0;
    ReadDecimal(" 12.5m", &used);
    // One blank and the four characters of "12.5" are consumed; the count includes the skipped
    // blank.
    EXPECT_EQ(used, 5u);

    // sscanf takes an exponent's letter and sign even when no digit follows: so do we.
    const std::pair<const char*, std::size_t> consumed[] = {
        {"1e", 2},  {"1e+", 3},     {"2.5E-", 5}, {"1ex", 2},  {"-.5e", 4},
        {"1e5", 3}, {"1.5e+3z", 6}, {"1.", 2},    {"1.e5", 4}, {"12.5m", 4},
    };
    for (const auto& [text, length] : consumed) {
        std::size_t taken = 0;
        ASSERT_TRUE(ReadDecimal(text, &taken).has_value()) << text;
        EXPECT_EQ(taken, length) << '"' << text << '"';
        double value = 0.0;
        int n = 0;
        // The %n stores how many characters were read but does not add to the returned count,
        // hence 1 and not 2.
        ASSERT_EQ(ScanC(text, "%lf%n", &value, &n), 1);
        EXPECT_EQ(taken, static_cast<std::size_t>(n)) << "as sscanf: " << text;
    }
}

TEST(ReadInteger, ReadsLikeScanfLd) {
    // One past either limit gives no value. AtoiValue differs here: it clamps to the limit
    // instead.
    const std::pair<const char*, std::optional<std::int32_t>> rows[] = {
        {"35", 35},
        {" 42abc", 42},
        {"4.9", 4},
        {"-7", -7},
        {"+8", 8},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"x35", std::nullopt},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(ReadInteger(text), expected) << '"' << text << '"';
    }
}

TEST(Show, SixSignificantDigitsAndPlainIntegers) {
    // As with %g, an exponent of 6 or more, or below -4, switches to scientific form: 1234567
    // becomes 1.23457e+06. Trailing zeros are dropped, so 13.0 is shown as 13.
    const std::pair<float, const char*> decimals[] = {
        {13.0f, "13"},    {19.01f, "19.01"},   {22.224609375f, "22.2246"},
        {0.5f, "0.5"},    {39.324f, "39.324"}, {1234567.0f, "1.23457e+06"},
        {1e-7f, "1e-07"}, {-2.5f, "-2.5"},     {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& [value, shown] : decimals) {
        EXPECT_EQ(ShowDecimal(value), shown);
    }
    EXPECT_EQ(ShowInteger(2250), "2250");
    EXPECT_EQ(ShowInteger(-5), "-5");
    EXPECT_EQ(ShowInteger(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

TEST(AtoiValue, ReadsLikeAtoi) {
    // Text without a leading number reads as 0, never as an error. In " - 1" the blank after the
    // sign ends the number before any digit.
    const std::pair<const char*, std::int32_t> rows[] = {
        {" 72", 72},
        {"103", 103},
        {"-12", -12},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {" - 1", 0},
        {"\t 9", 9},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : rows) {
        EXPECT_EQ(AtoiValue(text), value) << '"' << text << '"';
    }
}

TEST(RefreshFluxValues, NoDataKeepsTheNumberEverythingElseIsReadAsAtoi) {
    // Only the exact text "no data" keeps the old 5. With a trailing blank it is ordinary text and
    // reads as 0.
    const std::array<std::string, kFluxCount> texts = {"no data", " 72",      "",
                                                       "abc",     "no data ", "-3"};
    std::array<std::int32_t, kFluxCount> values = {5, 5, 5, 5, 5, 5};
    RefreshFluxValues(texts, values);
    const std::array<std::int32_t, kFluxCount> expected = {5, 72, 0, 0, 0, -3};
    EXPECT_EQ(values, expected);
}

// Under a locale with a decimal comma the C library would write "70,0" and stop reading
// "19.01" at the point; the program's numbers must not change with the locale.
TEST(Locale, GermanLocaleChangesNothing) {
    // Copied into a string because later setlocale calls may overwrite the buffer the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The names Linux and Windows give the German locale.
    bool german = false;
    for (const char* name : {"de_DE.UTF-8", "de-DE", "German_Germany.1252"}) {
        // The short circuit stops at the first name that works, so a later name cannot replace the
        // locale already set.
        german = german || std::setlocale(LC_ALL, name) != nullptr;
    }
    if (!german) {
        GTEST_SKIP() << "no German locale here (./test generates de_DE.UTF-8)";
    }
    char plain[16];
    // This control uses the C library directly. If it does not write "1,5", the checks below would
    // pass without proving anything.
    std::snprintf(plain, sizeof plain, "%.1f", 1.5);
    const std::string asTheLibraryWritesIt = plain;

    const auto read = ReadDecimal("19.01");
    const std::string shown = ShowDecimal(22.224609375f);
    const std::string fixed = FormatC("%2.1f|%4.2f", 70.0, 19.01);
    const auto comma = ReadDecimal("19,01");
    // Restored before any assertion: a failing ASSERT leaves the function at once and would hand
    // the German locale to the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_EQ(asTheLibraryWritesIt, "1,5") << "the locale did not take effect";
    EXPECT_EQ(read, 19.01f);
    EXPECT_EQ(shown, "22.2246");
    EXPECT_EQ(fixed, "70.0|19.01");
    EXPECT_EQ(comma, 19.0f);
}

TEST(FormatC, LongOutputIsNotCut) {
    const std::string long_text(500, 'x');
    EXPECT_EQ(FormatC("<%s>", long_text.c_str()), "<" + long_text + ">");
}

// Dates and times as printf's "%04lld-%02u-%02uT%02d:%02d:%02dZ" writes them, from the
// first years to far ahead, either side of 1970.
TEST(CivilTime, TextsAsPrintfWritesThem) {
    // From the start of year 1 to the end of year 9999. The step of 97 days, 1 hour, 1 minute and
    // 11 seconds keeps changing the time of day as well as the date.
    for (std::int64_t t = -62135596800; t < 253402300800; t += 86400 * 97 + 3671) {
        // Division in C++ rounds toward zero, so negative times are shifted first to round down.
        // For t = -1 this gives day -1 and a rest of 86399, which is 23:59:59 on the last day of
        // 1969.
        const std::int64_t days = (t >= 0 ? t : t - 86399) / 86400;
        const std::int64_t rest = t - days * 86400;
        const CivilDate d = CivilFromDays(days);
        const std::string day =
            FormatC("%04lld-%02u-%02u", static_cast<long long>(d.year), d.month, d.day);
        ASSERT_EQ(DayText(days), day);
        ASSERT_EQ(UtcSecondText(t),
                  day + FormatC("T%02d:%02d:%02dZ", static_cast<int>(rest / 3600),
                                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)));
        ASSERT_EQ(UtcMinuteText(t), day + FormatC("T%02d:%02dZ", static_cast<int>(rest / 3600),
                                                  static_cast<int>(rest / 60 % 60)));
    }
}

} // namespace
} // namespace qlr
