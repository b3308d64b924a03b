#pragma once

// Shared pieces of the command-line calculator: turning option texts into the form's
// 32-bit values, reading files, and the two kinds of failure with their exit codes.

#include "gt/words.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qlr::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUnreadable = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitInterrupted = 130; // as a shell reports a Ctrl+C
inline constexpr int kExitTerminated = 143;  // and a SIGTERM

// A long run (batch, auto) stops between its steps on SIGINT or SIGTERM: the signal that
// asked, 0 while none has.
extern std::atomic<int> g_stopSignal;
void CatchStopSignals();
void ReleaseStopSignals();
// As a shell reports a run that a signal ended: 128 + its number.
int StopStatus();

// A failure's whole text, NUL bytes of a hostile value included (what() would stop at the
// first); shown through Printable.
struct CliError : std::runtime_error {
    explicit CliError(const std::string& message) : std::runtime_error(message), text(message) {}
    std::string text;
};
// Bad input: exit status 2.
struct UsageError : CliError {
    using CliError::CliError;
};
// A file that cannot be read: exit status 1.
struct FileError : CliError {
    using CliError::CliError;
};

// Text that a report line shows must stay on its line: a line break could forge report
// lines such as "End of Test". UsageError naming the option when it does not.
void RequireOneLine(const char* option, const std::string& text);

// The whole text must be one number (blanks around it allowed), read as the form reads
// it and narrowed to the form's 32-bit type.
float ParseDecimalOption(std::string_view option, const std::string& text);
std::int32_t ParseIntegerOption(std::string_view option, const std::string& text);

// Files the calculator reads are small (a NOAA file is about 2 kB): anything larger is
// refused rather than read until memory runs out (/dev/zero).
inline constexpr std::size_t kMaxInputBytes = 1024 * 1024;

// The file's bytes, or FileError naming the file and the system's reason.
std::string ReadWholeFile(const std::string& path);

// "2026-12-16T14:05:00Z" (or "+00:00" for "Z") as seconds since 1970; nothing when a
// field is not its digits or out of its range.
std::optional<std::int64_t> ParseUtcTime(const std::string& text);

// Whether text is a number as people write it: digits, a sign, a decimal point, an
// exponent, blanks around. The C library also reads "0x10" as 16 and "0x1p4": never here.
bool DecimalText(std::string_view text);

// A value quoted in a message: its first 80 characters, and how long it is when longer (a
// campaign cell of half a megabyte must not fill an error cell).
std::string Excerpt(std::string_view text);

// Text for one line of a terminal: control characters (and the backslash) escaped.
std::string Printable(std::string_view text);

// The index of value among the option's names, or UsageError listing them.
template <std::size_t N>
std::int32_t Choice(const char* option, const std::string& value,
                    const std::array<const char*, N>& names) {
    // The first letters tell most names apart without a call (a campaign picks one per row).
    for (std::size_t i = 0; i < N; ++i) {
        if (value.c_str()[0] == names[i][0] && value == names[i]) {
            return static_cast<std::int32_t>(i);
        }
    }
    std::string known;
    for (std::size_t i = 0; i < N; ++i) {
        if (i) {
            known += ", ";
        }
        known += names[i];
    }
    throw UsageError(std::string(option) + ": '" + value + "' is not one of " + known);
}

// Station names on the command line, indexed by FluxStation.
inline std::int32_t StationFromOption(const std::string& name) {
    return Choice("--station", name, words::kStations);
}

// A float as JSON number whose text is "%.9g" (reads back to the same float); null for
// inf and NaN, which JSON cannot hold. Written by JsonText only.
nlohmann::ordered_json FloatJson(float value);
// The compact JSON text of a value, as nlohmann's dump writes it (invalid UTF-8 replaced),
// but floats from FloatJson as their "%.9g" text: the library's shortest-number writer
// does not always find the shortest text ("76.41294860000001" for "76.4129486").
std::string JsonText(const nlohmann::ordered_json& value);
// A double as JSON number, null for inf and NaN.
nlohmann::ordered_json DoubleJson(double value);
// JSON text already written and read (a record's line), put out by JsonText as it stands.
nlohmann::ordered_json JsonAsWritten(std::string_view text);
// 8-bit file text as a JSON string, bytes above 127 taken as Latin-1.
std::string Latin1ToUtf8(std::string_view text);

} // namespace qlr::cli
