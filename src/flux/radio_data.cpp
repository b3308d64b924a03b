/*
 * Reads NOAA solar radio data into days of values per observatory, joins several issues into one
 * table, and writes such a table back as text. ParseRadioData walks the lines once, collecting the
 * current issue in an IssueReader; a new product line, issue time or heading closes that issue and
 * starts the next. The order of the line tests matters, because headings may look like comments
 * and dates may look like rows. The first error ends the parse without data, even if earlier
 * issues were good. Several issues go through MergeRadioData, where the newest one wins day by
 * day.
 */
#include "radio_data.h"

#include "radio_data_words.h"

#include "gt/civil_time.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>

namespace qlr {
namespace {

using namespace radio_words;

// Takes the index counted from 0 and reports the line counted from 1.
std::string LineError(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

// The observatory names after "Freq": known names of two words ("San Vito") are taken
// whole, however the heading spaces them; anything else is one name per word.
std::vector<std::string_view> ColumnNames(std::string_view line) {
    // The names are views into the line, so the text must outlive them. "Freq San Vito Foo" gives
    // "Freq", "San Vito" and "Foo".
    std::vector<std::string_view> names;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        std::size_t end = i;
        for (const std::string_view known : kStationNames) {
            const std::string_view here = line.substr(i, known.size());
            // The known name must end at a blank or the line's end; otherwise "San Vitoria" would
            // be split after "San Vito".
            if (EqualNoCase(here, known) &&
                (i + known.size() == line.size() || IsBlank(line[i + known.size()]))) {
                end = i + known.size();
            }
        }
        if (end == i) {
            while (end < line.size() && !IsBlank(line[end])) {
                ++end;
            }
        }
        names.push_back(line.substr(i, end - i));
        i = end;
    }
    return names;
}

bool IsStationName(std::string_view name) {
    return std::any_of(kStationNames.begin(), kStationNames.end(),
                       [name](const char* known) { return EqualNoCase(name, known); });
}

// The line that names observatories, as published ("  Freq  Learmonth  San Vito ...") or
// as a comment ("#  Freq  Learmonth ..."). Rows of values and dates never name one.
std::string_view WithoutHash(std::string_view line) {
    return line.substr(line.substr(0, 1) == "#" ? 1 : 0);
}

bool IsNamesLine(std::string_view line) {
    const std::vector<std::string_view> names = ColumnNames(WithoutHash(line));
    return std::any_of(names.begin(), names.end(), IsStationName);
}

// The names line and the times line under it ("   MHZ   0500 UTC  1200 UTC ..."). The
// frequency column's own heading ("Freq", "MHz", whatever its word) is not a column of
// values: names start at the first observatory, times are the HHMM words.
bool ReadHeadings(std::string_view names, std::string_view times, std::vector<RadioColumn>& out) {
    std::vector<std::string_view> nameTokens = ColumnNames(WithoutHash(names));
    const auto first = std::find_if(nameTokens.begin(), nameTokens.end(), IsStationName);
    // Drops the words before the first known observatory. Without a known name this empties the
    // list, and the check below refuses the headings.
    nameTokens.erase(nameTokens.begin(), first);
    std::vector<std::string_view> timeTokens;
    for (const std::string_view token : Split(WithoutHash(times))) {
        if (token.size() == 4 &&
            std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            timeTokens.push_back(token);
        }
    }
    // Names and times are paired by position, so their counts must agree: "Learmonth  San Vito"
    // needs two times, such as 0500 and 1200. The word UTC has been left out already because it is
    // not four digits.
    if (nameTokens.empty() || nameTokens.size() != timeTokens.size()) {
        return false;
    }
    for (std::size_t i = 0; i < nameTokens.size(); ++i) {
        RadioColumn column;
        column.name = std::string(nameTokens[i]);
        const std::optional<std::int32_t> minutes = HhmmMinutes(timeTokens[i]);
        if (!minutes) {
            // Columns read so far stay in out on this return; the caller gives up the whole parse,
            // so they are not used.
            return false;
        }
        column.observedMinutes = *minutes;
        // An observatory outside kStationNames still becomes a column, with its station left at
        // the default, because its values take up a place in the rows.
        for (std::size_t s = 0; s < kStationNames.size(); ++s) {
            if (EqualNoCase(nameTokens[i], kStationNames[s])) {
                column.station = static_cast<std::int32_t>(s);
            }
        }
        out.push_back(std::move(column));
    }
    return true;
}

std::optional<std::size_t> FluxIndex(std::int64_t frequencyMHz) {
    for (std::size_t i = 0; i < kFluxFrequenciesMHz.size(); ++i) {
        if (kFluxFrequenciesMHz[i] == frequencyMHz) {
            return i;
        }
    }
    return std::nullopt;
}

// One issue of the product (a file may hold several, each under its own headings).
struct IssueReader {
    RadioData data;
    bool headings = false;
    // A map keeps the days in date order whatever the file's order. Its elements also stay where
    // they are as days are added, so the parser can hold a pointer to the current day.
    std::map<std::int64_t, RadioDay> days;
    std::map<std::int64_t, std::int32_t> rows; // rows of values per day, unused ones included
    std::map<std::int64_t, std::uint32_t> frequencies; // bit i: the row of kFluxFrequenciesMHz[i]
    // First and last in the order of the file, not by date, since a cut shows in the day written
    // last.
    std::int64_t firstDay = 0;
    std::int64_t lastDay = 0;
    bool anyDay = false;

    // A download cut inside its last day leaves it with fewer rows than the first.
    std::string CheckComplete(std::size_t lastLine) const {
        // With 9 rows on the first day, 5 on the last is an error, while 9 or more passes. An
        // issue of one day is compared with itself and passes. The anyDay test comes first because
        // at() throws when there is no such day.
        if (!anyDay || rows.at(lastDay) >= rows.at(firstDay)) {
            return {};
        }
        return LineError(lastLine, "the last day, " + DayText(lastDay) + ", has " +
                                       std::to_string(rows.at(lastDay)) +
                                       " rows where the first has " +
                                       std::to_string(rows.at(firstDay)) + " (a cut download)");
    }

    // Moves the contents out, so the reader must be replaced before it is used again; finishIssue
    // does that.
    RadioData Finish() {
        for (auto& [number, block] : days) {
            data.days.push_back(std::move(block));
        }
        return std::move(data);
    }
};

} // namespace

RadioParse ParseRadioData(std::string_view text) {
    RadioParse parse;
    const std::vector<std::string_view> lines = Lines(text);
    // The row count cannot notice a cut inside the last row: 123 shortened to 12 still reads as a
    // number. The missing line end gives it away. Empty text passes here and fails later for want
    // of headings.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        parse.error = LineError(lines.size() - 1, "the last line has no line end (a cut download)");
        return parse;
    }
    std::vector<RadioData> issues;
    IssueReader issue;
    RadioDay* day = nullptr;
    std::size_t lastValues = 0; // the line of the issue's last row of values
    // Checks the issue, keeps it if it had headings, then starts an empty one. It returns false
    // with parse.error set when the last day is short. The day pointer must be cleared too, as the
    // map it points into is gone.
    const auto finishIssue = [&]() -> bool {
        parse.error = issue.CheckComplete(lastValues);
        if (!parse.error.empty()) {
            return false;
        }
        if (issue.headings) {
            issues.push_back(issue.Finish());
        }
        issue = IssueReader{};
        day = nullptr;
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The product line at the top of a file has nothing before it to finish, so it falls
        // through and is skipped as a header line.
        if (line.substr(0, 9) == ":Product:" && (issue.headings || !issue.data.issued.empty())) {
            if (!finishIssue()) {
                return parse;
            }
            continue;
        }
        if (line.substr(0, 8) == ":Issued:") {
            if (issue.anyDay && !finishIssue()) { // the next issue, without its product line
                return parse;
            }
            const std::size_t first = line.find_first_not_of(" \t", 8);
            // With nothing after the mark, first is npos; the min turns that into the line's
            // length, which gives an empty string where substr would otherwise throw.
            issue.data.issued = std::string(line.substr(std::min(first, line.size())));
            issue.data.issuedUtc = IssueTime(issue.data.issued);
            continue;
        }
        if (line.empty() || line.front() == ':') {
            continue;
        }
        // Must come before comment lines are skipped, since the headings may themselves start with
        // "#".
        if (IsNamesLine(line)) {
            // Headings after at least one day open a new issue; a second set before any day is an
            // error.
            if (issue.headings && !issue.anyDay) {
                parse.error = LineError(i, "the observatory headings are given twice");
                return parse;
            }
            if (issue.headings && !finishIssue()) { // the next issue's headings
                return parse;
            }
            if (i + 1 >= lines.size() || !ReadHeadings(line, lines[i + 1], issue.data.columns)) {
                parse.error = LineError(i, "the observatory headings could not be read");
                return parse;
            }
            // Passes over the times line, which ReadHeadings has already used and which would
            // otherwise be refused as a row of values.
            ++i;
            issue.headings = true;
            continue;
        }
        if (line.front() == '#' || !issue.headings) {
            continue;
        }
        const std::vector<std::string_view> tokens = Split(line);
        // In an issue with two columns a row also has three words, such as "1415 50 52". The
        // middle word tells them apart: a month is not a number.
        if (tokens.size() == 3 && !Integer(tokens[1])) {
            const std::optional<std::int64_t> year = Integer(tokens[0]);
            const std::optional<std::int64_t> dayOfMonth = Integer(tokens[2]);
            const std::optional<std::int64_t> date =
                year && dayOfMonth ? Day(*year, tokens[1], *dayOfMonth) : std::nullopt;
            if (!date) {
                parse.error = LineError(i, "not a date (YYYY Mon DD): " + std::string(line));
                return parse;
            }
            // Looked up before the day is created, because operator[] would return the existing
            // day and its values would be overwritten. The same day in two issues is no error; the
            // merge settles it.
            if (issue.days.count(*date)) {
                parse.error = LineError(i, DayText(*date) + " is given twice");
                return parse;
            }
            day = &issue.days[*date];
            day->dayNumber = *date;
            // One block of six values per column, all -1 at first, so a frequency without a row
            // stays "no data".
            day->values.assign(issue.data.columns.size(), {-1, -1, -1, -1, -1, -1});
            issue.rows[*date] = 0;
            issue.frequencies[*date] = 0;
            if (!issue.anyDay) {
                issue.firstDay = *date;
            }
            issue.lastDay = *date;
            issue.anyDay = true;
            continue;
        }
        std::vector<std::int64_t> numbers;
        for (const std::string_view token : tokens) {
            const std::optional<std::int64_t> n = Integer(token);
            if (!n) {
                parse.error =
                    LineError(i, "not a date or a row of flux values: " + std::string(line));
                return parse;
            }
            numbers.push_back(*n);
        }
        // The frequency comes first, then one value per column: seven columns make eight numbers.
        const std::size_t expected = issue.data.columns.size() + 1;
        if (numbers.size() != expected) {
            parse.error = LineError(i, std::to_string(numbers.size()) + " values where " +
                                           std::to_string(expected) + " are expected");
            return parse;
        }
        if (!day) {
            parse.error = LineError(i, "flux values before the first date");
            return parse;
        }
        // Starts at 1 because the first number is the frequency. The range is checked before
        // unused frequencies are dropped, so a bad value there is an error too, and the later cast
        // to 32 bits cannot lose anything.
        for (std::size_t c = 1; c < numbers.size(); ++c) {
            if (numbers[c] < kRadioNoData || numbers[c] > kRadioMaxSfu) {
                parse.error =
                    LineError(i, "a value out of range (-1 for no data, else 0 to 99999): " +
                                     std::to_string(numbers[c]));
                return parse;
            }
        }
        lastValues = i;
        // Counted before the frequency is looked up, so rows that are not used still help to show
        // a cut download.
        ++issue.rows[day->dayNumber];
        const std::optional<std::size_t> index = FluxIndex(numbers.front());
        if (!index) {
            continue; // 245, 410, 610 MHz: not used
        }
        std::uint32_t& seen = issue.frequencies[day->dayNumber];
        // One bit per used frequency: 1415 MHz has index 0 and sets 1, 4995 MHz has index 3 and
        // sets 8. With both read the mask is 9, and a second 4995 row is caught here.
        if (seen & (1u << *index)) {
            parse.error = LineError(i, std::to_string(numbers.front()) + " MHz is given twice on " +
                                           DayText(day->dayNumber));
            return parse;
        }
        seen |= 1u << *index;
        for (std::size_t c = 0; c < issue.data.columns.size(); ++c) {
            // Values are shifted by one against the numbers, whose first place holds the
            // frequency.
            day->values[c][*index] = static_cast<std::int32_t>(numbers[c + 1]);
        }
    }
    // No further mark closes the last issue, so it is checked and kept here.
    if (!finishIssue()) {
        return parse;
    }
    if (issues.empty()) {
        parse.error = "no observatory headings (a line naming the observatories and one "
                      "with their observation times)";
        return parse;
    }
    // A single issue is passed on as it is; the lists of merged issues and repeated days are
    // filled only by a merge.
    parse.data = issues.size() == 1 ? std::move(issues.front()) : MergeRadioData(std::move(issues));
    return parse;
}

namespace {

// The observation time is part of the match, so an observatory whose time changed between issues
// gets two columns, and values taken at different times are not mixed.
bool SameColumn(const RadioColumn& a, const RadioColumn& b) {
    return EqualNoCase(a.name, b.name) && a.observedMinutes == b.observedMinutes;
}

} // namespace

// Expects each day to have as many value blocks as its issue has columns, since the blocks are
// placed by column number.
std::optional<RadioData> MergeRadioData(std::vector<RadioData> issues) {
    if (issues.empty()) {
        return std::nullopt;
    }
    // Oldest first, so later insertions are newer and back() is the newest. An issue without a
    // readable time counts as the oldest. The sort is stable: of two with equal times, the one
    // given later wins.
    std::stable_sort(issues.begin(), issues.end(), [](const RadioData& a, const RadioData& b) {
        return a.issuedUtc.value_or(INT64_MIN) < b.issuedUtc.value_or(INT64_MIN);
    });
    // The newest issue's columns in its order; a column only an older issue has goes last.
    RadioData merged;
    merged.issued = issues.back().issued;
    merged.issuedUtc = issues.back().issuedUtc;
    merged.columns = issues.back().columns;
    for (const RadioData& issue : issues) {
        for (const RadioColumn& column : issue.columns) {
            if (std::none_of(merged.columns.begin(), merged.columns.end(),
                             [&](const RadioColumn& m) { return SameColumn(m, column); })) {
                merged.columns.push_back(column);
            }
        }
    }
    std::map<std::int64_t, RadioDay> days;
    for (const RadioData& issue : issues) {
        merged.issuesMerged.push_back(issue.issued);
        // Each of the issue's columns by its place in the merged headings.
        std::vector<std::size_t> place;
        // If the merged order is Learmonth, San Vito and an older issue has them the other way
        // round, its places are 1, 0. The search succeeds for each column because the loop above
        // added the absent ones.
        for (const RadioColumn& column : issue.columns) {
            place.push_back(static_cast<std::size_t>(
                std::find_if(merged.columns.begin(), merged.columns.end(),
                             [&](const RadioColumn& m) { return SameColumn(m, column); }) -
                merged.columns.begin()));
        }
        for (const RadioDay& d : issue.days) {
            RadioDay block; // a newer issue replaces the day
            block.dayNumber = d.dayNumber;
            block.values.assign(merged.columns.size(), {-1, -1, -1, -1, -1, -1});
            for (std::size_t c = 0; c < d.values.size(); ++c) {
                block.values[place[c]] = d.values[c];
            }
            // The whole day is replaced, not filled in: a -1 in the newer issue hides an older
            // number, and a column only the older issue has reads -1 for that day.
            const auto [at, added] = days.insert_or_assign(d.dayNumber, std::move(block));
            // Comparing with the last entry just saves some repeats; a day given in three issues
            // can still be listed twice until the sort and unique below.
            if (!added &&
                (merged.daysGivenAgain.empty() || merged.daysGivenAgain.back() != d.dayNumber)) {
                merged.daysGivenAgain.push_back(d.dayNumber);
            }
        }
    }
    for (auto& [number, block] : days) {
        merged.days.push_back(std::move(block));
    }
    std::sort(merged.daysGivenAgain.begin(), merged.daysGivenAgain.end());
    merged.daysGivenAgain.erase(
        std::unique(merged.daysGivenAgain.begin(), merged.daysGivenAgain.end()),
        merged.daysGivenAgain.end());
    return merged;
}

// Writes the layout ParseRadioData reads, with a line end after the last row. Each day gets six
// rows, missing values as -1, so the row count agrees when it is read again. Rows of unused
// frequencies are not held in RadioData and so do not appear.
std::string RadioDataText(const RadioData& data) {
    std::string text = ":Product: Solar Radio Data\n:Issued: " + data.issued + "\n#\n  Freq";
    for (const RadioColumn& column : data.columns) {
        text += "  " + column.name;
    }
    text += "\n   MHZ";
    char field[32];
    for (const RadioColumn& column : data.columns) {
        // Minutes of the day go back to HHMM: 330 / 60 is 5 and 330 % 60 is 30, giving 0530.
        std::snprintf(field, sizeof field, "  %02d%02d UTC", column.observedMinutes / 60,
                      column.observedMinutes % 60);
        text += field;
    }
    text += "\n";
    for (const RadioDay& day : data.days) {
        const std::string date = DayText(day.dayNumber); // 2026-12-10
        // The cuts rely on DayText giving YYYY-MM-DD. For 2026-12-10 the month is "12", which
        // picks index 11 of kMonths, and the day is "10".
        const int month = std::stoi(date.substr(5, 2));
        text += "\n\n" + date.substr(0, 4) + " " +
                std::string(kMonths[static_cast<std::size_t>(month - 1)]) + " " +
                date.substr(8, 2) + "\n";
        for (std::size_t f = 0; f < kFluxCount; ++f) {
            std::snprintf(field, sizeof field, "%6d", kFluxFrequenciesMHz[f]);
            text += field;
            for (const auto& column : day.values) {
                // The blank before the field keeps neighbouring columns apart even if a number
                // fills all nine places.
                std::snprintf(field, sizeof field, " %9d", column[f]);
                text += field;
            }
            text += "\n";
        }
    }
    return text;
}

// Day number 20000 with a column observed at 300 minutes gives 1728000000 + 18000 = 1728018000.
// The column must exist: test StationColumn's result for -1 before passing it on.
std::int64_t ObservedUtc(const RadioData& data, const RadioDay& day, int column) {
    return day.dayNumber * 86400 +
           static_cast<std::int64_t>(
               data.columns[static_cast<std::size_t>(column)].observedMinutes) *
               60;
}

// The first match wins. After a merge that is the newest issue's column if it has the station,
// because columns from older issues are added behind it.
int StationColumn(const RadioData& data, std::int32_t station) {
    for (std::size_t c = 0; c < data.columns.size(); ++c) {
        if (data.columns[c].station == station) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

} // namespace qlr
