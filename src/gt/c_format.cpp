#include "c_format.h"

#include "system/system.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qlr {

using system::CLocaleScope;

namespace {

// Exact powers of ten in a double.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxFastDigits = 12;

// value * 10^shift rounded to an integer, when that can be decided from the product in
// doubles: the product is off by at most half an ulp, so only a fraction that close to
// one half could round the other way than printf's exact decimal expansion does (those go
// the slow way).
std::optional<std::uint64_t> ScaledRounded(double magnitude, int shift) {
    const double scaled = shift >= 0 ? magnitude * kPowers[shift] : magnitude / kPowers[-shift];
    if (!(scaled < 1e15)) {
        return std::nullopt;
    }
    // Truncation is the floor here (not negative, below 2^63), without a library call.
    const double whole = static_cast<double>(static_cast<std::int64_t>(scaled));
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= scaled * 1e-15 + 1e-300) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
}

// Writes the decimal digits of n, most significant first, into the end of a buffer.
char* Digits(char* end, std::uint64_t n, int count) {
    for (int i = 0; i < count; ++i) {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return end;
}

// "%.<precision>f" for the magnitudes numbers of a campaign have; false: the slow way.
bool FastFixed(std::string& out, double value, int precision) {
    if (precision < 0 || precision > 6 || !std::isfinite(value)) {
        return false;
    }
    const std::optional<std::uint64_t> rounded = ScaledRounded(std::fabs(value), precision);
    if (!rounded) {
        return false;
    }
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    const auto unit = static_cast<std::uint64_t>(kPowers[precision]);
    char* begin = Digits(end, *rounded % unit, precision);
    if (precision > 0) {
        *--begin = '.';
    }
    std::uint64_t whole = *rounded / unit;
    do {
        *--begin = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (std::signbit(value)) {
        *--begin = '-'; // printf's "-0.00"
    }
    out.append(begin, end);
    return true;
}

// "%.<precision>g" likewise, for 1e-4 <= |value| < 1e15.
bool FastGeneral(std::string& out, double value, int precision) {
    const double magnitude = std::fabs(value);
    if (precision < 1 || precision > kMaxFastDigits || !(magnitude >= 1e-4) ||
        !(magnitude < 1e15)) {
        return false;
    }
    // A whole number of at most precision digits (a beam factor of 70) is its digits.
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value && magnitude < kPowers[precision]) {
        char buffer[24];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, whole);
        out.append(buffer, written.ptr);
        return true;
    }
    int exponent = 0;
    while (exponent < 14 && magnitude >= kPowers[exponent + 1]) {
        ++exponent;
    }
    if (magnitude < 1.0) {
        exponent = -1;
        while (exponent > -4 && magnitude < 1.0 / kPowers[-exponent]) {
            --exponent;
        }
    }
    const std::optional<std::uint64_t> rounded = ScaledRounded(magnitude, precision - 1 - exponent);
    // An exponent one off (a power of ten not exact in a double) or a rounding up to the
    // next power shows here: the slow way decides those.
    if (!rounded || *rounded < static_cast<std::uint64_t>(kPowers[precision - 1]) ||
        *rounded >= static_cast<std::uint64_t>(kPowers[precision])) {
        return false;
    }
    char digits[kMaxFastDigits];
    Digits(digits + precision, *rounded, precision);
    int used = precision; // without trailing zeros
    while (used > 1 && digits[used - 1] == '0') {
        --used;
    }
    char buffer[48];
    char* at = buffer;
    if (value < 0) {
        *at++ = '-';
    }
    if (exponent >= precision) {
        *at++ = digits[0];
        if (used > 1) {
            *at++ = '.';
            at = std::copy(digits + 1, digits + used, at);
        }
        *at++ = 'e';
        *at++ = '+';
        at = Digits(at + 2, static_cast<std::uint64_t>(exponent), 2) + 2;
    } else if (exponent >= 0) {
        at = std::copy(digits, digits + exponent + 1, at);
        if (used > exponent + 1) {
            *at++ = '.';
            at = std::copy(digits + exponent + 1, digits + used, at);
        }
    } else {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        at = std::copy(digits, digits + used, at);
    }
    out.append(buffer, at);
    return true;
}

} // namespace

std::string FormatC(const char* format, ...) {
    CLocaleScope scope;
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    if (needed < 0) {
        va_end(again);
        return result;
    }
    if (static_cast<std::size_t>(needed) < sizeof small) {
        result.assign(small, static_cast<std::size_t>(needed));
    } else {
        std::vector<char> big(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        result.assign(big.data(), static_cast<std::size_t>(needed));
    }
    va_end(again);
    return result;
}

void AppendFixed(std::string& out, double value, int precision) {
    if (FastFixed(out, value, precision)) {
        return;
    }
    char buffer[400]; // 1e308 in full and its decimals
    // std::to_chars with a precision is specified to print what printf prints.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    out.append(buffer, result.ptr);
}

void AppendFixed(std::string& out, double value, int precision, int width) {
    const std::size_t start = out.size();
    AppendFixed(out, value, precision);
    const std::size_t written = out.size() - start;
    if (written < static_cast<std::size_t>(width)) {
        out.insert(start, static_cast<std::size_t>(width) - written, ' ');
    }
}

void AppendInt(std::string& out, long long value, int width) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto written = static_cast<std::size_t>(end - digits);
    if (written < static_cast<std::size_t>(width)) {
        out.append(static_cast<std::size_t>(width) - written, ' ');
    }
    out.append(digits, written);
}

void AppendZeroPadded(std::string& out, long long value, int width) {
    char digits[24];
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const auto used = static_cast<int>(end - digits) + (value < 0 ? 1 : 0);
    if (value < 0) {
        out += '-';
    }
    if (used < width) {
        out.append(static_cast<std::size_t>(width - used), '0');
    }
    out.append(digits, end);
}

int ScanC(const char* text, const char* format, ...) {
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    const int result = std::vsscanf(text, format, args);
    va_end(args);
    return result;
}

void AppendGeneral(std::string& out, double value, int precision) {
    if (FastGeneral(out, value, precision)) {
        return;
    }
    char buffer[64];
    // std::to_chars with a precision is specified to print what printf prints.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    out.append(buffer, result.ptr);
}

} // namespace qlr
