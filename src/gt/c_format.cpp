#include "c_format.h"

#include "system/system.h"

#include <charconv>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qlr {

using system::CLocaleScope;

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
    char buffer[400]; // 1e308 in full and its decimals
    // std::to_chars with a precision is specified to print what printf prints.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    out.append(buffer, result.ptr);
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
    char buffer[64];
    // std::to_chars with a precision is specified to print what printf prints.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    out.append(buffer, result.ptr);
}

} // namespace qlr
