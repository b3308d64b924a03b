/*
 * Decides which NOAA product a text is by finding its product line near the top and looking for
 * known words in the rest of that line. The first product line settles the answer, even when its
 * name is unknown.
 */
#include "flux_product.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace qlr {
namespace {

constexpr std::string_view kProductMark = ":Product:";
// NOAA's headers start with the product line; a few lines of slack for a file saved by
// hand with a blank line or a byte-order mark before it.
constexpr int kLinesScanned = 5;

// Folds ASCII letters only, so the result does not depend on the locale.
bool ContainsNoCase(std::string_view text, std::string_view word) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

} // namespace

FluxProduct RecognizeFluxProduct(std::string_view text) {
    std::size_t start = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    for (int line = 0; line < kLinesScanned && start < text.size(); ++line) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view row = text.substr(start, end - start);
        if (row.substr(0, kProductMark.size()) == kProductMark) {
            const std::string_view name = row.substr(kProductMark.size());
            // Tested before "indices", so a name holding both phrases counts as solar radio data.
            if (ContainsNoCase(name, "solar radio data")) {
                return FluxProduct::kSolarRadioData;
            }
            if (ContainsNoCase(name, "indices")) {
                return FluxProduct::kCurrentIndices;
            }
            return FluxProduct::kUnknown;
        }
        // Steps over CRLF as one line end; counting it as two would use up the five lines twice as
        // fast. At the end of the text start passes text.size() and the loop stops.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return FluxProduct::kUnknown;
}

std::string_view FluxProductName(FluxProduct product) {
    switch (product) {
    case FluxProduct::kCurrentIndices:
        return "current-indices";
    case FluxProduct::kSolarRadioData:
        return "solar-radio-data";
    case FluxProduct::kUnknown:
        break;
    }
    return "unknown";
}

} // namespace qlr
