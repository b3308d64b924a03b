#include "radio_data.h"

#include "gt/civil_time.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <map>

namespace qlr {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        std::size_t end = i;
        while (end < line.size() && !IsBlank(line[end])) {
            ++end;
        }
        if (end > i) {
            tokens.push_back(line.substr(i, end - i));
        }
        i = end;
    }
    return tokens;
}

std::optional<std::int64_t> Integer(std::string_view token) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned> MonthNumber(std::string_view name) {
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        if (EqualNoCase(name, kMonths[m])) {
            return static_cast<unsigned>(m + 1);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> Day(std::int64_t year, std::string_view month, std::int64_t day) {
    const std::optional<unsigned> m = MonthNumber(month);
    if (!m || year < 1 || year > 9999 || day < 1 || day > 31 ||
        !IsCivilDate(year, *m, static_cast<unsigned>(day))) {
        return std::nullopt;
    }
    return DaysFromCivil(year, *m, static_cast<unsigned>(day));
}

std::optional<std::int32_t> HhmmMinutes(std::string_view token) {
    const std::optional<std::int64_t> hhmm = Integer(token);
    if (token.size() != 4 || !hhmm || *hhmm < 0 || *hhmm / 100 > 23 || *hhmm % 100 > 59) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*hhmm / 100 * 60 + *hhmm % 100);
}

// ":Issued: 0245 UTC 16 Dec 2026"
std::optional<std::int64_t> IssueTime(std::string_view text) {
    const std::vector<std::string_view> t = Split(text);
    if (t.size() != 5 || !EqualNoCase(t[1], "UTC")) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> minutes = HhmmMinutes(t[0]);
    const std::optional<std::int64_t> day = Integer(t[2]);
    const std::optional<std::int64_t> year = Integer(t[4]);
    if (!minutes || !day || !year) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> date = Day(*year, t[3], *day);
    if (!date) {
        return std::nullopt;
    }
    return *date * 86400 + *minutes * 60;
}

std::string LineError(std::size_t index, const std::string& what) {
    return "line " + std::to_string(index + 1) + ": " + what;
}

// The observatory names after "Freq": known names of two words ("San Vito") are taken
// whole, however the heading spaces them; anything else is one name per word.
std::vector<std::string_view> ColumnNames(std::string_view line) {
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

// A comment line that names observatories: "#  Freq  Learmonth  San Vito ...".
bool IsNamesLine(std::string_view line) {
    if (line.substr(0, 1) != "#") {
        return false;
    }
    const std::vector<std::string_view> names = ColumnNames(line.substr(1));
    return std::any_of(names.begin(), names.end(), IsStationName);
}

// The names line and the times line under it ("#  MHz  0500  1200 ..."). The frequency
// column's own heading ("Freq", "MHz", "UTC", whatever its word) is not a column of values:
// names start at the first observatory, times are the HHMM words.
bool ReadHeadings(std::string_view names, std::string_view times, std::vector<RadioColumn>& out) {
    std::vector<std::string_view> nameTokens = ColumnNames(names.substr(1));
    const auto first = std::find_if(nameTokens.begin(), nameTokens.end(), IsStationName);
    nameTokens.erase(nameTokens.begin(), first);
    std::vector<std::string_view> timeTokens;
    for (const std::string_view token : Split(times.substr(1))) {
        if (token.size() == 4 &&
            std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            timeTokens.push_back(token);
        }
    }
    if (nameTokens.empty() || nameTokens.size() != timeTokens.size()) {
        return false;
    }
    for (std::size_t i = 0; i < nameTokens.size(); ++i) {
        RadioColumn column;
        column.name = std::string(nameTokens[i]);
        const std::optional<std::int32_t> minutes = HhmmMinutes(timeTokens[i]);
        if (!minutes) {
            return false;
        }
        column.observedMinutes = *minutes;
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

} // namespace

RadioParse ParseRadioData(std::string_view text) {
    RadioParse parse;
    RadioData data;
    const std::vector<std::string_view> lines = Lines(text);
    std::size_t i = 0;
    bool headings = false;
    for (; i < lines.size() && !headings; ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, 8) == ":Issued:") {
            const std::size_t first = line.find_first_not_of(" \t", 8);
            data.issued = std::string(line.substr(std::min(first, line.size())));
            data.issuedUtc = IssueTime(data.issued);
        } else if (IsNamesLine(line)) {
            if (i + 1 >= lines.size() || lines[i + 1].substr(0, 1) != "#" ||
                !ReadHeadings(line, lines[i + 1], data.columns)) {
                parse.error = LineError(i, "the observatory headings could not be read");
                return parse;
            }
            ++i;
            headings = true;
        }
    }
    if (!headings) {
        parse.error = "no observatory headings (a line naming the observatories and one "
                      "with their observation times)";
        return parse;
    }

    std::map<std::int64_t, RadioDay> days;
    RadioDay* day = nullptr;
    const std::size_t expected = data.columns.size() + 1;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.front() == '#' || line.front() == ':') {
            continue;
        }
        const std::vector<std::string_view> tokens = Split(line);
        if (tokens.size() == 3 && !Integer(tokens[1])) {
            const std::optional<std::int64_t> year = Integer(tokens[0]);
            const std::optional<std::int64_t> dayOfMonth = Integer(tokens[2]);
            const std::optional<std::int64_t> date =
                year && dayOfMonth ? Day(*year, tokens[1], *dayOfMonth) : std::nullopt;
            if (!date) {
                parse.error = LineError(i, "not a date (YYYY Mon DD): " + std::string(line));
                return parse;
            }
            day = &days[*date];
            day->dayNumber = *date;
            day->values.assign(data.columns.size(), {-1, -1, -1, -1, -1, -1});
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
        if (numbers.size() != expected) {
            parse.error = LineError(i, std::to_string(numbers.size()) + " values where " +
                                           std::to_string(expected) + " are expected");
            return parse;
        }
        if (!day) {
            parse.error = LineError(i, "flux values before the first date");
            return parse;
        }
        const std::optional<std::size_t> index = FluxIndex(numbers.front());
        if (!index) {
            continue; // 245, 410, 610 MHz: not used
        }
        for (std::size_t c = 0; c < data.columns.size(); ++c) {
            const std::int64_t v = numbers[c + 1];
            day->values[c][*index] = v >= 0 && v <= INT32_MAX ? static_cast<std::int32_t>(v) : -1;
        }
    }
    for (auto& [number, block] : days) {
        data.days.push_back(std::move(block));
    }
    parse.data = std::move(data);
    return parse;
}

std::optional<RadioData> MergeRadioData(std::vector<RadioData> issues) {
    if (issues.empty()) {
        return std::nullopt;
    }
    std::stable_sort(issues.begin(), issues.end(), [](const RadioData& a, const RadioData& b) {
        return a.issuedUtc.value_or(INT64_MIN) < b.issuedUtc.value_or(INT64_MIN);
    });
    RadioData merged = issues.back();
    std::map<std::int64_t, RadioDay> days;
    for (const RadioData& issue : issues) {
        if (issue.columns.size() != merged.columns.size() ||
            !std::equal(issue.columns.begin(), issue.columns.end(), merged.columns.begin(),
                        [](const RadioColumn& a, const RadioColumn& b) {
                            return a.station == b.station && a.observedMinutes == b.observedMinutes;
                        })) {
            return std::nullopt;
        }
        for (const RadioDay& d : issue.days) {
            days[d.dayNumber] = d; // a newer issue replaces the day
        }
    }
    merged.days.clear();
    for (auto& [number, block] : days) {
        merged.days.push_back(std::move(block));
    }
    return merged;
}

std::int64_t ObservedUtc(const RadioData& data, const RadioDay& day, int column) {
    return day.dayNumber * 86400 +
           static_cast<std::int64_t>(
               data.columns[static_cast<std::size_t>(column)].observedMinutes) *
               60;
}

int StationColumn(const RadioData& data, std::int32_t station) {
    for (std::size_t c = 0; c < data.columns.size(); ++c) {
        if (data.columns[c].station == station) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

} // namespace qlr
