#pragma once

// printf/scanf in the C locale, whatever locale the process has set. A GUI toolkit
// sets the C library's locale from the environment at start-up, after which "%f"
// would write a decimal comma under, say, a German locale; the program's numbers
// (form, reports, command line) always use a decimal point.

#include <string>

namespace qlr {

#if defined(__GNUC__)
#define QLR_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#define QLR_SCANF_FORMAT(f, a) __attribute__((format(scanf, f, a)))
#else
#define QLR_PRINTF_FORMAT(f, a)
#define QLR_SCANF_FORMAT(f, a)
#endif

// snprintf with the C locale's conventions, returning the whole text.
std::string FormatC(const char* format, ...) QLR_PRINTF_FORMAT(1, 2);

// Appends the text printf's "%.<precision>g" writes for value, without printf: for loops
// over many numbers (a campaign), where formatting dominates. Same bytes, inf and nan
// included.
void AppendGeneral(std::string& out, double value, int precision);

// Appends the text printf's "%.<precision>f" writes for value, without printf (and without
// the locale switch): same bytes, inf and nan included.
void AppendFixed(std::string& out, double value, int precision);
// The same padded on the left to width, as "%<width>.<precision>f" writes it.
void AppendFixed(std::string& out, double value, int precision, int width);
// "%<width>d"
void AppendInt(std::string& out, long long value, int width = 0);
// "%0<width>d"
void AppendZeroPadded(std::string& out, long long value, int width);

// sscanf with the C locale's conventions; returns what sscanf returns.
int ScanC(const char* text, const char* format, ...) QLR_SCANF_FORMAT(2, 3);

} // namespace qlr
