/*
 * Breaks text into lines and tokens and turns tokens into numbers, dates and times. Lines and
 * Split hand out views into the caller's text, which must outlive them. The converters return
 * nullopt rather than a partial value. IssueTime shows the whole path: Split cuts the text,
 * Integer, HhmmMinutes and Day convert the pieces, and the results are joined into seconds.
 */
#include "radio_data_words.h"

#include "gt/civil_time.h"

#include <algorithm>
#include <charconv>

namespace qlr::radio_words {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<unsigned> MonthNumber(std::string_view name) {
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        if (EqualNoCase(name, kMonths[m])) {
            return static_cast<unsigned>(m + 1);
        }
    }
    return std::nullopt;
}

} // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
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
        // A final LF adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
        // "a", "" and "b".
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
    // Both tests are needed: from_chars stops without an error at the first non-digit, so "12a"
    // would otherwise pass as 12.
    if (ec != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> Day(std::int64_t year, std::string_view month, std::int64_t day) {
    const std::optional<unsigned> m = MonthNumber(month);
    // The day's range is tested before the cast to unsigned, where -1 would wrap to a huge number.
    if (!m || year < 1 || year > 9999 || day < 1 || day > 31 ||
        !IsCivilDate(year, *m, static_cast<unsigned>(day))) {
        return std::nullopt;
    }
    return DaysFromCivil(year, *m, static_cast<unsigned>(day));
}

std::optional<std::int32_t> HhmmMinutes(std::string_view token) {
    const std::optional<std::int64_t> hhmm = Integer(token);
    // Exactly four characters are required, so "245" is refused although it is a number.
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
    // For "0245 UTC 16 Dec 2026" this is 20803 * 86400 + 165 * 60 = 1797389100.
    return *date * 86400 + *minutes * 60;
}

} // namespace qlr::radio_words
