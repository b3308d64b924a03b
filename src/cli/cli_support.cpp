/*
 * Reads option texts, files and times strictly, and writes text and JSON for output. The parsers
 * accept a text only as a whole and throw UsageError with a shortened quote of it, except
 * ParseUtcTime, which returns nothing and leaves the message to its caller. FloatJson and
 * JsonAsWritten hide finished number text in a binary JSON value that JsonText alone writes out
 * properly, so the three belong together. The stop signal is a single atomic number, set by the
 * handler and read by the running command.
 */
#include "cli_support.h"

#include "flux/file_io.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "system/system.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>

namespace qlr::cli {

std::atomic<int> g_stopSignal{0};

namespace {
// Only stores the number, as a signal handler may do very little else; the work of stopping is
// left to the code that reads it.
extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
}
} // namespace

void CatchStopSignals() {
    // Cleared before the handler is installed: the other way round, a signal arriving in between
    // would be wiped out.
    g_stopSignal = 0;
    system::CatchStopSignals(OnStopSignal);
}

void ReleaseStopSignals() {
    // The stored signal is kept, so StopStatus still answers correctly after the release.
    system::CatchStopSignals(nullptr);
}

int StopStatus() {
    // Gives 143 (128 + 15) for SIGTERM and 130 (128 + 2) for anything else, 0 included, so it
    // means something only once a signal has come.
    return g_stopSignal == SIGTERM ? kExitTerminated : kExitInterrupted;
}
namespace {

// True as well when nothing is left. A line break is not a blank here.
bool OnlyBlanksFrom(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') {
            return false;
        }
    }
    return true;
}

std::string Quoted(std::string_view option, const std::string& text, const char* what) {
    return std::string(option) + ": '" + Excerpt(text) + "' is not " + what;
}

} // namespace

// Looks at the characters only: "1-2" and an empty text pass, so it has to stand beside a real
// parse, as in ParseDecimalOption.
bool DecimalText(std::string_view text) {
    return text.find_first_not_of("0123456789+-.eE \t") == std::string_view::npos;
}

// Up to 80 characters come back unchanged; a text of 100 gives its first 80 and "... (100
// characters)".
std::string Excerpt(std::string_view text) {
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown) {
        return std::string(text);
    }
    return std::string(text.substr(0, kShown)) + "... (" + std::to_string(text.size()) +
           " characters)";
}

float ParseDecimalOption(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    const auto value = ReadDecimal(text, &used);
    // Each test catches something else: no number at all, text left after it as in "6.5 dB", and
    // spellings the reader may take but people do not write, such as hexadecimal.
    if (!value || !OnlyBlanksFrom(text, used) || !DecimalText(text)) {
        throw UsageError(Quoted(option, text, "a number"));
    }
    // inf, nan and numbers beyond the 32-bit float (1e39) cannot be a measurement.
    if (!std::isfinite(*value)) {
        throw UsageError(Quoted(option, text, "a finite number in the 32-bit range"));
    }
    return *value;
}

std::int32_t ParseIntegerOption(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    const auto value = ReadInteger(text, &used);
    if (!value || !OnlyBlanksFrom(text, used)) {
        throw UsageError(Quoted(option, text, "an integer in the 32-bit range"));
    }
    return *value;
}

void RequireOneLine(const char* option, const std::string& text) {
    for (const char c : text) {
        // Without the cast, bytes above 127 are negative where char is signed and would count as
        // control characters, so accented names would be refused. Tabs are refused too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw UsageError(std::string(option) + ": '" + Excerpt(text) +
                             "' contains a line break or another control character");
        }
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::string reason;
    std::optional<std::string> bytes =
        qlr::ReadWholeFile(system::Utf8Path(path), &reason, kMaxInputBytes);
    if (!bytes) {
        throw FileError("cannot read " + path + ": " + reason);
    }
    // The move is needed because the string sits inside the optional and would otherwise be
    // copied.
    return std::move(*bytes);
}

nlohmann::ordered_json FloatJson(float value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // The text itself travels in the one JSON type we never use otherwise (binary), and
    // JsonText writes it as the number. No reading back through the system's sscanf,
    // which MinGW's does not round correctly.
    std::string text;
    AppendGeneral(text, static_cast<double>(value), 9);
    return JsonAsWritten(text);
}

namespace {

// Walks objects and arrays itself because the library's dump of a container would write a binary
// value inside it as an object of byte numbers. Here {"gt": ...} holding the text 76.4129486 comes
// out as {"gt":76.4129486}.
void AppendJson(std::string& out, const nlohmann::ordered_json& value) {
    using Json = nlohmann::ordered_json;
    switch (value.type()) {
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        out.append(bytes.begin(), bytes.end());
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) {
                out += ',';
            }
            first = false;
            // Wrapping the key as a JSON string gives it its quotes and escapes; the replace
            // handler keeps invalid UTF-8 from throwing.
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            AppendJson(out, item);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i) {
                out += ',';
            }
            AppendJson(out, value[i]);
        }
        out += ']';
        return;
    }
    default:
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

} // namespace

std::string JsonText(const nlohmann::ordered_json& value) {
    std::string out;
    AppendJson(out, value);
    return out;
}

nlohmann::ordered_json DoubleJson(double value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    return value;
}

// The text is not checked, so the caller must pass valid JSON. A value holding it must be written
// with JsonText.
nlohmann::ordered_json JsonAsWritten(std::string_view text) {
    return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += FormatC("\\x%02x", byte);
        } else if (c == '\\') {
            // Doubled so that the output stays unambiguous: a line break shows as \x0a, while a
            // backslash typed before x0a shows as \\x0a.
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Two UTF-8 bytes hold the upper two and the lower six bits: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// "2026-12-16T14:05:00Z" (or "+00:00" for "Z") as seconds since 1970: every field its
// digits and in its range, the day one the month has.
std::optional<std::int64_t> ParseUtcTime(const std::string& text) {
    // A d stands for any digit and every other character for itself. Once the loop has passed, the
    // fields can be read at fixed positions without testing their digits again.
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < kShape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) {
            return std::nullopt;
        }
    }
    // Whatever follows the seconds must be the zone, so a fraction such as ".5Z" is refused here.
    const std::string zone = text.substr(kShape.size());
    if (zone != "Z" && zone != "+00:00") {
        return std::nullopt;
    }
    const auto number = [&text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    // The month has to be in range before it indexes kDays below. The day's upper limit waits for
    // the month's length, and second 60 for the leap second test.
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int monthDays = kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
    if (d > monthDays) {
        return std::nullopt;
    }
    // A leap second (23:59:60, only ever at a month's end) is held as 23:59:59: seconds
    // since 1970 have no 61st second, and the sky moves 0.004 degrees in one.
    if (s == 60 && !(h == 23 && mi == 59 && d == monthDays)) {
        return std::nullopt;
    }
    // For 1970-01-02T00:01:05Z this is 1 * 86400 + 60 + 5 = 86465.
    return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
           h * 3600 + mi * 60 + std::min(s, 59);
}

} // namespace qlr::cli
