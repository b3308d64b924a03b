#include "conversions.h"

#include "c_format.h"

#include <limits>

namespace qlr {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<float> ReadDecimal(std::string_view text, std::size_t* consumed) {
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
    return FormatC("%.*g", kDecimalPrecision, static_cast<double>(value));
}

std::string ShowInteger(std::int32_t value) {
    return FormatC("%ld", static_cast<long>(value));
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
