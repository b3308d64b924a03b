/*
 * These tests drive the multi-day radio flux code from raw text to a chosen observation. Whole
 * fixture files are loaded once into shared constants, and the tests get their variants by editing
 * a small piece of that text before parsing it. The parsed data then goes on to be written back,
 * merged with other issues, or searched for the observation that suits a test's time, station and
 * frequency. Expected numbers come from the fixtures, so a change to a fixture means changing the
 * rows here as well.
 */
#include "flux/flux_choice.h"
#include "flux/flux_product.h"
#include "flux/radio_data.h"
#include "gt/civil_time.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace qlr {
namespace {

// Binary mode keeps the line ends exactly as they are in the file, which the CRLF tests depend on.
// A file that cannot be opened gives an empty string and no failure here; it shows up later, when
// a test finds no parsed data.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(QLR_FIXTURES) + "/noaa/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// From a buffer of exactly the text's size, so that a read past its end is caught by the
// address sanitizer.
RadioParse Parse(const std::string& text) {
    // An empty text still gets one byte to point at, while the view below has length 0. The buffer
    // is freed when this function returns, so a result that kept views into the text would dangle.
    const std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    return ParseRadioData(std::string_view(exact.get(), text.size()));
}

// Changes the first occurrence only, so a pattern that stands in several days edits the earliest
// of them. Tests that need a later day must use text unique to it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // EXPECT is used because gtest's ASSERT macros return without a value and so compile only in
    // void functions. A pattern that is no longer in the fixture fails here, and the text goes
    // back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Gives a day number; the tests build times in seconds from it as Day * 86400 plus the seconds
// since midnight UTC.
constexpr std::int64_t Day(int y, unsigned m, unsigned d) {
    return DaysFromCivil(y, m, d);
}

// Namespace-scope strings are filled before main runs, so no gtest assertion can guard the reads.
// In this file Palehua is the last column, unlike in the published layout below, and several tests
// rely on that difference.
const std::string kSeven = ReadFixture("7day_rad-2026-12-16.txt");
const std::string kCurrent = ReadFixture("curind-2025-12-19.txt");
// NOAA's layout as published: headings without "#", Palehua before Penticton's 2300 UTC.
const std::string kPublished = ReadFixture("7day_rad-published-layout.txt");

// Puts a CR before each LF. It expects text with plain LF ends: a text that already had CRLF would
// get two CRs per line.
std::string Crlf(const std::string& text) {
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return crlf;
}

// The published file's days, repeated into 45 days of the same layout.
std::string FortyFiveDays() {
    // The search starts at the newlines before the date, so the head stops short of the first day
    // and each copied block brings its own separation from the one before.
    const std::size_t first = kPublished.find("\n\n2026 Dec 10");
    const std::string head = Replaced(kPublished.substr(0, first), "7day_rad", "45day_rad");
    const std::string block = kPublished.substr(first, kPublished.find("\n\n2026 Dec 11") - first);
    std::string text = head;
    // Both ends are included: 2 to 30 November is 29 days and 1 to 16 December is 16, together 45.
    for (std::int64_t d = Day(2026, 11, 2); d <= Day(2026, 12, 16); ++d) {
        const std::string day = DayText(d); // 2026-11-02
        // The month choice knows just November and December, and the year is fixed, so the range
        // above must stay within those two months. For 2026-11-02 the result is "2026 Nov 02".
        text += Replaced(block, "2026 Dec 10",
                         "2026 " + std::string(day.substr(5, 2) == "11" ? "Nov" : "Dec") + " " +
                             day.substr(8, 2));
    }
    // Makes sure the text ends in a line end, since the parser refuses a last line without one.
    return text + "\n";
}

// Recognition has to survive a renamed file, a byte order mark and CRLF, yet refuse another
// product and an HTML page, even one with a flux heading further down.
TEST(FluxProduct, EachFileIsRecognisedByItsProductLine) {
    const struct {
        std::string text;
        FluxProduct product;
    } rows[] = {
        {kCurrent, FluxProduct::kCurrentIndices},
        {kSeven, FluxProduct::kSolarRadioData},
        {Replaced(kSeven, "7day_rad.txt", "45day_rad.txt"), FluxProduct::kSolarRadioData},
        {"\xEF\xBB\xBF" + kSeven, FluxProduct::kSolarRadioData},
        {":Product: Current Space Weather Indices curind.txt\r\n", FluxProduct::kCurrentIndices},
        {":Product: 27-day Space Weather Outlook Table 27DO.txt\n", FluxProduct::kUnknown},
        {"<html><body>Moved</body></html>\n:Solar_Radio_Flux:\n", FluxProduct::kUnknown},
        {"", FluxProduct::kUnknown},
        {"\n\n\n\n\n\n:Product: Solar Radio Data\n", FluxProduct::kUnknown}, // too far down
    };
    for (const auto& row : rows) {
        // Only the start of the text goes into the message, so a failure does not print a whole
        // fixture.
        EXPECT_EQ(RecognizeFluxProduct(row.text), row.product) << row.text.substr(0, 60);
    }
}

TEST(RadioData, ReadsHeadingsAndDaysOfTheFixture) {
    const RadioParse parse = Parse(kSeven);
    ASSERT_TRUE(parse.data) << parse.error;
    const RadioData& data = *parse.data;
    EXPECT_EQ(data.issued, "0245 UTC 16 Dec 2026");
    // 0245 UTC is 2 * 3600 + 45 * 60 = 9900 seconds after the midnight that starts 16 December.
    EXPECT_EQ(data.issuedUtc, Day(2026, 12, 16) * 86400 + 2 * 3600 + 45 * 60);
    ASSERT_EQ(data.columns.size(), 7u);
    const struct {
        const char* name;
        std::int32_t station;
        // Minutes after midnight UTC, so a heading of 0500 is 300 and one of 2300 is 1380.
        std::int32_t minutes;
    } columns[] = {
        {"Learmonth", kStationLearmonth, 5 * 60},  {"San Vito", kStationSanVito, 12 * 60},
        {"Sag Hill", kStationSagHill, 17 * 60},    {"Penticton", kStationPenticton, 17 * 60},
        {"Penticton", kStationPenticton, 20 * 60}, {"Penticton", kStationPenticton, 23 * 60},
        {"Palehua", kStationPalehua, 23 * 60}};
    for (std::size_t c = 0; c < 7; ++c) {
        EXPECT_EQ(data.columns[c].name, columns[c].name);
        EXPECT_EQ(data.columns[c].station, columns[c].station) << c;
        EXPECT_EQ(data.columns[c].observedMinutes, columns[c].minutes) << c;
    }
    ASSERT_EQ(data.days.size(), 7u);
    EXPECT_EQ(data.days.front().dayNumber, Day(2026, 12, 9));
    // The last day is the one before the issue date, so a reader cannot assume that a file holds
    // the day it was issued.
    EXPECT_EQ(data.days.back().dayNumber, Day(2026, 12, 15));
    // San Vito on the first day: 76, 93, no 2800, 148, 236, 561.
    const std::array<std::int32_t, kFluxCount> sanVito = {76, 93, -1, 148, 236, 561};
    // The first index of values is the column and the second the frequency, in the order 1415,
    // 2695, 2800, 4995, 8800, 15400. A missing value is -1, never 0.
    EXPECT_EQ(data.days.front().values[1], sanVito);
    EXPECT_EQ(data.days.front().values[3][2], 123); // 2800 MHz: Penticton only
    // Penticton has three columns, 3 to 5, and the first of them is returned.
    EXPECT_EQ(StationColumn(data, kStationPenticton), 3);
    EXPECT_EQ(StationColumn(data, kStationPalehua), 6);
}

TEST(RadioData, ToleratesWhatRealFilesDo) {
    // The CRLF row changes just two line ends, which makes a file with mixed ends; the case with
    // all of them changed follows after the loop.
    const struct {
        const char* what;
        std::string text;
        std::size_t days;
    } rows[] = {
        {"CRLF", Replaced(Replaced(kSeven, "\n", "\r\n"), "\n2026 Dec 10\n", "\r\n2026 Dec 10\r\n"),
         7},
        {"a day with one digit", Replaced(kSeven, "2026 Dec 09", "2026 Dec 9"), 7},
        {"trailing blanks", Replaced(kSeven, " 572\n", " 572   \t\n"), 7},
        {"other words over the frequency column",
         Replaced(Replaced(kSeven, "#  Freq  ", "#  Frequency  "), "#   MHz   ", "#   UTC   "), 7},
        {"the last block missing", kSeven.substr(0, kSeven.find("\n\n2026 Dec 15")), 6},
    };
    for (const auto& row : rows) {
        const RadioParse parse = Parse(row.text);
        ASSERT_TRUE(parse.data) << row.what << ": " << parse.error;
        EXPECT_EQ(parse.data->days.size(), row.days) << row.what;
        // San Vito's first value must still be 76, which shows that the edit did not shift the
        // columns.
        EXPECT_EQ(parse.data->days.front().values[1][0], 76) << row.what;
    }
    // The whole text turned into CRLF reads the same.
    const RadioParse parse = Parse(Crlf(kSeven));
    ASSERT_TRUE(parse.data) << parse.error;
    // The last day is compared because an error that builds up from line to line would show there.
    EXPECT_EQ(parse.data->days.back().values[0], Parse(kSeven).data->days.back().values[0]);
}

TEST(RadioData, ReadsTheLayoutAsPublished) {
    const struct {
        const char* what;
        std::string text;
        std::size_t days;
    } files[] = {
        {"7 days, LF", kPublished, 7},
        {"7 days, CRLF", Crlf(kPublished), 7},
        {"45 days, LF", FortyFiveDays(), 45},
        {"45 days, CRLF", Crlf(FortyFiveDays()), 45},
    };
    // The 45-day texts repeat the rows of 10 December under every date, so here they test the day
    // count, the dates and the headings, not values that differ by day.
    for (const auto& file : files) {
        const RadioParse parse = Parse(file.text);
        ASSERT_TRUE(parse.data) << file.what << ": " << parse.error;
        const RadioData& data = *parse.data;
        EXPECT_EQ(data.issued, "0202 UTC 16 Dec 2026") << file.what;
        ASSERT_EQ(data.days.size(), file.days) << file.what;
        EXPECT_EQ(data.days.back().dayNumber, Day(2026, 12, 16)) << file.what;
        ASSERT_EQ(data.columns.size(), 7u) << file.what;
        // The published order: Learmonth 0500, San Vito 1200, Sag Hill 1700, Penticton
        // 1700 and 2000, Palehua 2300, Penticton 2300.
        const std::pair<std::int32_t, std::int32_t> order[] = {
            {kStationLearmonth, 5 * 60},  {kStationSanVito, 12 * 60},   {kStationSagHill, 17 * 60},
            {kStationPenticton, 17 * 60}, {kStationPenticton, 20 * 60}, {kStationPalehua, 23 * 60},
            {kStationPenticton, 23 * 60}};
        for (std::size_t c = 0; c < 7; ++c) {
            EXPECT_EQ(data.columns[c].station, order[c].first) << file.what << " column " << c;
            EXPECT_EQ(data.columns[c].observedMinutes, order[c].second) << file.what << " " << c;
        }
    }
    const RadioData data = *Parse(kPublished).data;
    const RadioDay& dec16 = data.days.back();
    const std::array<std::int32_t, kFluxCount> palehua = {103, 136, -1, 165, -1, 595};
    // Palehua is column 5 in this layout but column 6 in kSeven. Code that assumed a fixed column
    // order would read Penticton's values here.
    EXPECT_EQ(dec16.values[5], palehua);
    const std::array<std::int32_t, kFluxCount> penticton2300 = {-1, -1, 123, -1, -1, -1};
    EXPECT_EQ(dec16.values[6], penticton2300);
    EXPECT_EQ(data.days.front().values[2][4], 1975); // four digits, right-aligned
}

// The round trip compares meaning, not bytes: the written text may be laid out differently as long
// as headings, times, days and values, including the -1 marks, come back equal.
TEST(RadioData, WrittenBackReadsTheSame) {
    for (const std::string& text : {kSeven, kPublished, FortyFiveDays()}) {
        const RadioData data = *Parse(text).data;
        const RadioParse again = Parse(RadioDataText(data));
        ASSERT_TRUE(again.data) << again.error;
        EXPECT_EQ(again.data->issued, data.issued);
        // The sizes are asserted first because the loops index both results with the same counter.
        ASSERT_EQ(again.data->columns.size(), data.columns.size());
        for (std::size_t c = 0; c < data.columns.size(); ++c) {
            EXPECT_EQ(again.data->columns[c].name, data.columns[c].name);
            EXPECT_EQ(again.data->columns[c].observedMinutes, data.columns[c].observedMinutes);
        }
        ASSERT_EQ(again.data->days.size(), data.days.size());
        for (std::size_t d = 0; d < data.days.size(); ++d) {
            EXPECT_EQ(again.data->days[d].dayNumber, data.days[d].dayNumber);
            EXPECT_EQ(again.data->days[d].values, data.days[d].values);
        }
    }
}

TEST(RadioData, RefusesRatherThanGuesses) {
    // The counts in the first two messages include the frequency: a full row is 1 frequency and 7
    // columns, so 8. Dropping one value leaves 7 and adding one gives 9. A repeated day is refused
    // here because it stands twice within one issue; the same day in two issues is merged instead.
    const struct {
        const char* what;
        std::string text;
        // A fragment of the message, not the whole of it. Where it names a line, that number
        // depends on the fixture's layout, so adding a line to the published file changes it.
        const char* error;
    } rows[] = {
        {"a row with a value missing",
         Replaced(kSeven, "  2695       93        93", "  2695       93"),
         "7 values where 8 are expected"},
        {"a row with a value too many", Replaced(kSeven, "   245       21", "   245   1   21"),
         "9 values where 8 are expected"},
        {"no headings",
         Replaced(kSeven,
                  "Learmonth  San Vito  Sag Hill  Penticton  Penticton  Penticton   Palehua",
                  "A  B  C  D  E  F  G"),
         "no observatory headings"},
        {"headings that disagree", Replaced(kSeven, "      2300\n#---", "\n#---"), "headings"},
        {"a bad date", Replaced(kSeven, "2026 Dec 09", "2026 Dec 32"), "not a date"},
        {"a value that is not a number", Replaced(kSeven, "   93        93", "   93        9x"),
         "not a date or a row"},
        // A download cut inside its last number: "595" read as "59".
        {"a cut last line", kPublished.substr(0, kPublished.size() - 2),
         "line 96: the last line has no line end"},
        {"a last day with fewer rows than the first",
         kPublished.substr(0, kPublished.find(" 15400", kPublished.find("2026 Dec 16"))),
         "line 95: the last day, 2026-12-16, has 8 rows where the first has 9"},
        {"a date without rows at the end",
         kPublished.substr(0, kPublished.find("   245", kPublished.find("2026 Dec 16"))),
         "the last day, 2026-12-16, has 0 rows"},
        {"a day given twice", Replaced(kPublished, "2026 Dec 12", "2026 Dec 11"),
         "line 39: 2026-12-11 is given twice"},
        {"a frequency given twice in a day",
         Replaced(kPublished, "  1415      100        95", "  2695      100        95"),
         "line 44: 2695 MHz is given twice on 2026-12-12"},
        {"a value below -1", Replaced(kPublished, "   148       173", "    -5       173"),
         "line 22: a value out of range (-1 for no data, else 0 to 99999): -5"},
        {"-999", Replaced(kPublished, "   148       173", "  -999       173"), "-999"},
        {"a value above 99999", Replaced(kPublished, "   148       173", "2147483647  173"),
         "2147483647"},
    };
    for (const auto& row : rows) {
        const RadioParse parse = Parse(row.text);
        EXPECT_FALSE(parse.data) << row.what;
        EXPECT_NE(parse.error.find(row.error), std::string::npos)
            << row.what << ": " << parse.error;
        // A message must stay on one line, even when it quotes part of the input.
        EXPECT_EQ(parse.error.find('\n'), std::string::npos) << parse.error;
    }
}

TEST(RadioData, EachIssueReadsUnderItsOwnHeadings) {
    // The older issue (Dec 9..15) first, then the published one with another column order.
    const std::string two =
        kSeven + Replaced(kPublished, "0202 UTC 16 Dec 2026", "0202 UTC 17 Dec 2026");
    // The published issue is moved to 17 December because its own time, 0202 on the 16th, is
    // earlier than kSeven's 0245 on the same day. Without that change kSeven would be the newest
    // issue and its column order would win.
    const RadioParse parse = Parse(two);
    ASSERT_TRUE(parse.data) << parse.error;
    const RadioData& data = *parse.data;
    EXPECT_EQ(data.issued, "0202 UTC 17 Dec 2026");
    ASSERT_EQ(data.days.size(), 8u); // Dec 9 from the older issue
    ASSERT_EQ(data.columns.size(), 7u);
    EXPECT_EQ(data.columns[5].station, kStationPalehua); // the newest issue's order
    // Dec 9, Palehua: the older file's last column.
    EXPECT_EQ(data.days.front().values[5][0], Parse(kSeven).data->days.front().values[6][0]);
    // Columns 5 and 6 change places between the two issues. Values of the older one must move to
    // the column with the same station and hour, or Palehua's would stand under Penticton's
    // heading.
    EXPECT_EQ(data.days.front().values[6][2], Parse(kSeven).data->days.front().values[5][2]);
    // Dec 10 from the newer issue: Palehua 1415 = 100.
    EXPECT_EQ(data.days[1].values[5][0], 100);
    // An issue that is cut is refused even when another follows.
    EXPECT_FALSE(
        Parse(kPublished.substr(0, kPublished.find(" 15400", kPublished.find("2026 Dec 16"))) +
              kSeven)
            .data);
}

TEST(RadioData, TheNewestIssueWinsForADay) {
    const RadioData older = *Parse(kSeven).data;
    const RadioData newer = *Parse(ReadFixture("7day_rad-2026-12-17.txt")).data;
    // Both orders are tried because the result must depend on the issue times, not on the order in
    // which the files were given.
    for (const auto& order : {std::vector{older, newer}, std::vector{newer, older}}) {
        const std::optional<RadioData> merged = MergeRadioData(order);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->issued, "0245 UTC 17 Dec 2026");
        ASSERT_EQ(merged->days.size(), 8u); // Dec 9 from the older, to Dec 16
        EXPECT_EQ(merged->days.front().dayNumber, Day(2026, 12, 9));
        // The days run without a gap from 9 December, so index 6 is the 15th, a day that both
        // issues hold.
        const RadioDay& dec15 = merged->days[6];
        EXPECT_EQ(dec15.dayNumber, Day(2026, 12, 15));
        EXPECT_EQ(older.days[6].values[6][0], -1); // Palehua reported late
        EXPECT_GT(dec15.values[6][0], 0);
        // What the transcript says: both issues, and the days the later one gave again.
        EXPECT_EQ(merged->issuesMerged,
                  (std::vector<std::string>{older.issued, "0245 UTC 17 Dec 2026"}));
        // The older issue covers 9 to 15 December and the newer one 10 to 16, so they share the
        // six days from the 10th to the 15th.
        ASSERT_EQ(merged->daysGivenAgain.size(), 6u);
        EXPECT_EQ(merged->daysGivenAgain.front(), Day(2026, 12, 10));
        EXPECT_EQ(merged->daysGivenAgain.back(), Day(2026, 12, 15));
    }
}

TEST(FluxChoice, TheObservationOfTheTest) {
    // Seconds for a time in December 2026, in the same count as the observation times, so that the
    // two can be subtracted.
    const auto at = [](unsigned day, int hour, int minute = 0) {
        return Day(2026, 12, day) * 86400 + hour * 3600 + minute * 60;
    };
    // Distance decides among the observations that have a value on both sides of the test
    // frequency. At 08:30 Learmonth's 05:00 and San Vito's 12:00 are both 3.5 hours away, so the
    // earlier column wins. At 02:00 on the 14th Sag Hill's 17:00 of the day before is 9 hours
    // back, which beats San Vito's 12:00, 10 hours ahead.
    const struct {
        const char* what;
        // With no day given, a chosen station is read on the day of the test, while the
        // nearest-station search may cross midnight. A given day confines both.
        std::optional<std::int64_t> day;
        std::int32_t station;
        std::int64_t testTime;
        std::int32_t frequency;
        std::int32_t expectStation;
        const char* observed;
        // Counts in the frequency order of the entries: 0 is 1415 MHz, 1 is 2695 and 3 is 4995.
        std::size_t index; // a value of the observation to check
        std::int32_t value;
    } rows[] = {
        {"the test's day, chosen station", std::nullopt, kStationSanVito, at(16, 14), 2250,
         kStationSanVito, "2026-12-16T12:00Z", 0, 89},
        {"a day on request", Day(2026, 12, 12), kStationLearmonth, at(16, 14), 2250,
         kStationLearmonth, "2026-12-12T05:00Z", 0, 100},
        {"nearest at 13:00: San Vito", std::nullopt, kNearestStation, at(16, 13), 2250,
         kStationSanVito, "2026-12-16T12:00Z", 0, 89},
        {"nearest at 22:00 passes Sag Hill, which lacks 1415 MHz", std::nullopt, kNearestStation,
         at(16, 22), 2250, kStationPalehua, "2026-12-16T23:00Z", 0, 103},
        {"across midnight: the evening before is nearer", std::nullopt, kNearestStation, at(16, 1),
         3000, kStationPalehua, "2026-12-15T23:00Z", 1, 125},
        {"across midnight: the morning after", std::nullopt, kNearestStation, at(15, 23, 30), 2250,
         kStationLearmonth, "2026-12-16T05:00Z", 1, 145},
        {"nearest within the day asked for", Day(2026, 12, 16), kNearestStation, at(16, 1), 3000,
         kStationLearmonth, "2026-12-16T05:00Z", 1, 145},
        {"a tie in time goes to the first station", std::nullopt, kNearestStation, at(16, 8, 30),
         2250, kStationLearmonth, "2026-12-16T05:00Z", 0, 92},
        {"the morning lacks a value: the evening before", std::nullopt, kNearestStation, at(14, 2),
         2250, kStationSagHill, "2026-12-13T17:00Z", 0, 106},
        {"San Vito without 2695 MHz: its 1415 and 4995", std::nullopt, kStationSanVito, at(14, 12),
         2250, kStationSanVito, "2026-12-14T12:00Z", 3, 211},
    };
    const RadioData data = *Parse(kPublished).data;
    for (const auto& row : rows) {
        const FluxChoice choice =
            ChooseRadioFlux(data, row.day, row.station, row.testTime, row.frequency);
        ASSERT_EQ(choice.error, "") << row.what;
        EXPECT_EQ(choice.source.product, "solar-radio-data");
        EXPECT_EQ(choice.source.station, row.expectStation) << row.what;
        // Asserted because the next line dereferences it; a current-indices choice leaves it
        // unset.
        ASSERT_TRUE(choice.source.observedUtc);
        EXPECT_EQ(UtcMinuteText(*choice.source.observedUtc), row.observed) << row.what;
        // The day reported is that of the observation, not of the test: a test at 01:00 on the
        // 16th can give the 15th.
        EXPECT_EQ(DayText(*choice.source.dayNumber), std::string(row.observed).substr(0, 10));
        EXPECT_EQ(choice.entries[row.index].value, row.value) << row.what;
        EXPECT_EQ(choice.entries[2].text, "no data") << row.what; // 2800 MHz: Penticton's only
    }
}

TEST(FluxChoice, AStationsValuesToShowAreItsNoonObservation) {
    const RadioData data = *Parse(kPublished).data;
    const FluxChoice dec16 = ChooseRadioDayValues(data, Day(2026, 12, 16), kStationPenticton);
    ASSERT_EQ(dec16.error, "");
    // Penticton observes at 1700, 2000 and 2300, and the middle one is preferred although it is
    // not its first column.
    EXPECT_EQ(UtcMinuteText(*dec16.source.observedUtc), "2026-12-16T20:00Z");
    EXPECT_EQ(dec16.entries[2].value, 139);
    // Without its 2000 UTC value: the nearest with one, the earlier of two as near.
    const RadioData without =
        *Parse(Replaced(kPublished, "  2800       -1        -1        -1        132        139",
                        "  2800       -1        -1        -1        132         -1"))
             .data;
    // With the 2000 value gone, 1700 and 2300 are both three hours away, and the tie goes to 1700.
    const FluxChoice other = ChooseRadioDayValues(without, Day(2026, 12, 16), kStationPenticton);
    EXPECT_EQ(UtcMinuteText(*other.source.observedUtc), "2026-12-16T17:00Z");
    EXPECT_EQ(other.entries[2].value, 132);
    const FluxChoice palehua = ChooseRadioDayValues(data, Day(2026, 12, 16), kStationPalehua);
    EXPECT_EQ(UtcMinuteText(*palehua.source.observedUtc), "2026-12-16T23:00Z");
}

TEST(FluxChoice, SaysWhyNoValuesWereChosen) {
    const RadioData data = *Parse(kPublished).data;
    const std::int64_t dec17 = Day(2026, 12, 17) * 86400 + 14 * 3600;
    // 19:00 is one hour from Penticton's 2000 and two from its 1700, which is why the expected
    // message names 2000.
    const std::int64_t dec16 = Day(2026, 12, 16) * 86400 + 19 * 3600;
    const struct {
        const char* what;
        std::optional<std::int64_t> day;
        std::int32_t station;
        std::int64_t testTime;
        std::int32_t frequency;
        const char* error;
    } rows[] = {
        {"a day the file does not hold", std::nullopt, kStationSanVito, dec17, 2250,
         "no flux for 2026-12-17 in the file (it holds 2026-12-10 to 2026-12-16)"},
        {"Penticton reports 2800 MHz only", std::nullopt, kStationPenticton, dec16, 2800,
         "Penticton's observation at 2026-12-16T20:00Z reported 2800 MHz: no pair around 2800 "
         "MHz"},
        {"nothing below the test frequency", std::nullopt, kStationSagHill, dec16, 2250,
         "Sag Hill's observation at 2026-12-16T17:00Z reported 4995, 8800, 15400 MHz: no pair "
         "around 2250 MHz"},
    };
    // Whole messages are compared here. A pair needs one reported frequency below and one above
    // the test's: 2800 MHz alone does not enclose 2800, and 4995 as the lowest value leaves
    // nothing below 2250.
    for (const auto& row : rows) {
        EXPECT_EQ(ChooseRadioFlux(data, row.day, row.station, row.testTime, row.frequency).error,
                  row.error)
            << row.what;
    }
    // Keeps the published headings but has a single day with a single row, so no station can offer
    // a pair. The row still needs all seven columns to be accepted.
    const RadioData pentictonOnly =
        *Parse(kPublished.substr(0, kPublished.find("\n\n2026 Dec 10")) +
               "\n\n2026 Dec 16\n  2800  -1  -1  -1  132  139  -1  123\n")
             .data;
    // The ending of the message follows the request: "in the file" when no day was asked for, the
    // date when one was.
    EXPECT_EQ(ChooseRadioFlux(pentictonOnly, std::nullopt, kNearestStation, dec16, 2250).error,
              "no observation gives a pair of values around 2250 MHz in the file");
    EXPECT_EQ(ChooseRadioFlux(pentictonOnly, Day(2026, 12, 16), kNearestStation, dec16, 2250).error,
              "no observation gives a pair of values around 2250 MHz on 2026-12-16");
    EXPECT_EQ(ChooseFlux("hello\n", std::nullopt, kStationSanVito, dec16, 2250).error,
              "not a NOAA current-indices or solar radio data file");
    // Asking a current-indices file for the nearest station must give an error; its wording is
    // left open.
    EXPECT_NE(ChooseFlux(kCurrent, std::nullopt, kNearestStation, dec16, 2250).error, "");
}

// The same text goes through ParseFluxFile directly, and both ways must give the same entries. The
// test time of 0 is nowhere near the file's date, so it must not matter for this product.
TEST(FluxChoice, ACurrentIndicesFileReadsAsEver) {
    const FluxChoice choice = ChooseFlux(kCurrent, std::nullopt, kStationSanVito, 0, 2250);
    ASSERT_EQ(choice.error, "");
    const FluxReading reading = ParseFluxFile(kCurrent, kStationSanVito);
    for (std::size_t i = 0; i < kFluxCount; ++i) {
        EXPECT_EQ(choice.entries[i].text, reading.entries[i].text);
    }
    EXPECT_EQ(choice.fluxFileTime, reading.timeStamp);
    EXPECT_EQ(choice.source.product, "current-indices");
    // The source's issue time has no leading blank, whereas fluxFileTime above keeps the stamp
    // exactly as it was read.
    EXPECT_EQ(choice.source.issued, "2025 Dec 19 2234 UTC");
    EXPECT_FALSE(choice.source.observedUtc);
}

// Parsing is strict: 29 February passes in 2024 but not in 2026, and a one-digit month, another
// order of the parts or a character after the date is refused, not repaired.
TEST(DayText, RoundTripsAndRefusesNonDates) {
    EXPECT_EQ(DayText(Day(2026, 12, 16)), "2026-12-16");
    EXPECT_EQ(ParseDayText("2026-12-16"), Day(2026, 12, 16));
    EXPECT_EQ(ParseDayText("2024-02-29"), Day(2024, 2, 29));
    for (const char* bad :
         {"2026-02-29", "2026-13-01", "2026-1-01", "16.12.2026", "", "2026-12-16x"}) {
        EXPECT_FALSE(ParseDayText(bad)) << bad;
    }
    // The last minute of a day must still carry that day's date.
    EXPECT_EQ(UtcMinuteText(Day(2026, 12, 16) * 86400 + 23 * 3600 + 59 * 60), "2026-12-16T23:59Z");
}

} // namespace
} // namespace qlr
