// The form's number conversions on any text: the same bytes whatever the C library's
// locale (a German one writes and reads a decimal comma), and what is shown reads back.

#include "gt/c_format.h"
#include "gt/conversions.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct Converted {
    std::optional<float> decimal;
    std::size_t decimalLength = 0;
    std::optional<std::int32_t> integer;
    std::size_t integerLength = 0;
    std::string shownDecimal;
    std::string shownInteger;
    std::int32_t atoi = 0;

    bool operator==(const Converted& other) const {
        const bool sameDecimal =
            decimal.has_value() == other.decimal.has_value() &&
            (!decimal || (std::isnan(*decimal) && std::isnan(*other.decimal)) ||
             *decimal == *other.decimal);
        return sameDecimal && decimalLength == other.decimalLength && integer == other.integer &&
               integerLength == other.integerLength && shownDecimal == other.shownDecimal &&
               shownInteger == other.shownInteger && atoi == other.atoi;
    }
};

Converted Convert(std::string_view text) {
    Converted c;
    c.decimal = qlr::ReadDecimal(text, &c.decimalLength);
    c.integer = qlr::ReadInteger(text, &c.integerLength);
    c.shownDecimal = c.decimal ? qlr::ShowDecimal(*c.decimal) : std::string();
    c.shownInteger = c.integer ? qlr::ShowInteger(*c.integer) : std::string();
    c.atoi = qlr::AtoiValue(text);
    return c;
}

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::setlocale(LC_ALL, "C");
    const Converted inC = Convert(text);
    // Without the German locale on the machine this compares C with C: still a run.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const Converted inGerman = Convert(text);
    std::setlocale(LC_ALL, "C");
    Require(inC == inGerman, "the same bytes under a German locale");
    // Exactly what sscanf reads, and how much of the text it takes (the form's exchange
    // rules are sscanf's).
    const std::string terminated(text);
    double scanned = 0.0;
    int used = 0;
    if (std::sscanf(terminated.c_str(), "%lf%n", &scanned, &used) == 1) {
        const float narrowed = static_cast<float>(scanned);
        Require(inC.decimal.has_value(), "a number sscanf reads is read");
        Require(inC.decimalLength == static_cast<std::size_t>(used),
                "as many characters as sscanf takes");
        Require(*inC.decimal == narrowed || (std::isnan(narrowed) && std::isnan(*inC.decimal)),
                "the value sscanf reads");
        // The campaign's number writers print what printf prints.
        char printed[400];
        for (const int precision : {6, 9}) {
            std::string general;
            qlr::AppendGeneral(general, scanned, precision);
            std::snprintf(printed, sizeof printed, "%.*g", precision, scanned);
            Require(general == printed, "%g as printf writes it");
        }
        for (const int precision : {1, 2}) {
            std::string fixed;
            qlr::AppendFixed(fixed, scanned, precision);
            std::snprintf(printed, sizeof printed, "%.*f", precision, scanned);
            Require(fixed == printed, "%f as printf writes it");
        }
    } else {
        Require(!inC.decimal.has_value(), "no number where sscanf finds none");
    }
    long long whole = 0;
    used = 0;
    if (std::sscanf(terminated.c_str(), "%lld%n", &whole, &used) == 1 && whole >= INT32_MIN &&
        whole <= INT32_MAX && whole != LLONG_MIN && whole != LLONG_MAX) {
        Require(inC.integer == static_cast<std::int32_t>(whole), "the integer sscanf reads");
        Require(inC.integerLength == static_cast<std::size_t>(used),
                "as many digits as sscanf takes");
    }
    if (inC.integer) {
        Require(qlr::ReadInteger(inC.shownInteger) == inC.integer, "an integer reads back");
    }
    if (inC.decimal && std::isfinite(*inC.decimal)) {
        // Six significant digits: what the form shows reads back to within that.
        const std::optional<float> again = qlr::ReadDecimal(inC.shownDecimal);
        Require(again.has_value(), "a shown decimal reads back");
        Require(std::fabs(*again - *inC.decimal) <= std::fabs(*inC.decimal) * 1e-5f + 1e-30f ||
                    std::isinf(*again),
                "a shown decimal keeps six digits");
    }
    return 0;
}
