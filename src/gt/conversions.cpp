#include "conversions.h"

#include "c_format.h"

#include <charconv>
#include <limits>

namespace qlr {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether text starts like a plain decimal number ("12.5", "-3", ".5e2"): then
// std::from_chars reads exactly what sscanf would, without its cost. Anything else
// (blanks, a "+", inf, nan, hex) takes the sscanf path.
bool PlainStart(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
    }
    return i < text.size() && IsDigit(text[i]);
}

} // namespace

std::optional<float> ReadDecimal(std::string_view text, std::size_t* consumed) {
    if (PlainStart(text)) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Out of range, "0x..." that sscanf reads as hex, or an exponent without digits
        // ("1e", "2.5E-") that sscanf consumes where from_chars stops: the slow path
        // decides.
        const bool stopped = end < text.data() + text.size();
        const bool hex = stopped && (*end == 'x' || *end == 'X');
        const bool bareExponent = stopped && (*end == 'e' || *end == 'E');
        if (error == std::errc() && !hex && !bareExponent) {
            if (consumed) {
                *consumed = static_cast<std::size_t>(end - text.data());
            }
            return static_cast<float>(value);
        }
    }
    const std::string copy(text); // sscanf needs a terminated string
    double value = 0.0;
    int used = 0;
    if (ScanC(copy.c_str(), "%lf%n", &value, &used) != 1) {
        return std::nullopt;
    }
    if (consumed) {
        *consumed = static_cast<std::size_t>(used);
    }
    return static_cast<float>(value);
}

std::optional<std::int32_t> ReadInteger(std::string_view text, std::size_t* consumed) {
    if (PlainStart(text) && text[text[0] == '-' ? 1 : 0] != '.') {
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc()) {
            if (consumed) {
                *consumed = static_cast<std::size_t>(end - text.data());
            }
            return value;
        }
        if (error == std::errc::result_out_of_range) {
            return std::nullopt; // does not fit the 32-bit field
        }
    }
    const std::string copy(text);
    long long value = 0;
    int used = 0;
    // %lld rather than %ld: long is 32 bits on Windows, and the range test below
    // needs to see values that do not fit.
    if (ScanC(copy.c_str(), "%lld%n", &value, &used) != 1) {
        return std::nullopt;
    }
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    if (consumed) {
        *consumed = static_cast<std::size_t>(used);
    }
    return static_cast<std::int32_t>(value);
}

std::string ShowDecimal(float value) {
    std::string text;
    AppendGeneral(text, static_cast<double>(value), kDecimalPrecision); // printf's "%.6g"
    return text;
}

std::string ShowInteger(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t AtoiValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr long long kLimit = 1LL << 31;
    long long magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
        ++i;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

void RefreshFluxValues(const std::array<std::string, kFluxCount>& texts,
                       std::array<std::int32_t, kFluxCount>& values) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] != kNoData) {
            values[i] = AtoiValue(texts[i]);
        }
    }
}

} // namespace qlr
