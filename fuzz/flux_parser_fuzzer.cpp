// The NOAA parser on any bytes, for every observatory: it must never read outside the
// text, and what it returns must hold together.

#include "flux/flux_file.h"
#include "gt/conversions.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::int32_t station = -1; station <= qlr::kStationCount; ++station) {
        const qlr::FluxReading reading = qlr::ParseFluxFile(text, station);
        Require(reading.timeStamp.size() <= 30, "the time stamp has at most 30 characters");
        Require(reading.timeStamp.find('\n') == std::string::npos, "the stamp is one line");
        for (const qlr::FluxEntry& entry : reading.entries) {
            if (!entry.found) {
                Require(entry.text == qlr::kNoData && entry.value == 0, "no data is 0");
                continue;
            }
            Require(entry.value == qlr::AtoiValue(entry.text), "a value agrees with its text");
            Require(text.find(entry.text) != std::string_view::npos, "a text is from the file");
            Require(entry.text.find_first_of("\r\n") == std::string::npos,
                    "a window lies on its row, which a CR or an LF ends");
            // A text is its three-character window, with the digits that stand before it
            // when it starts with one (a whole number read after the key).
            Require(entry.text.size() >= 3, "a text holds its window");
            Require(AllDigits(std::string_view(entry.text).substr(0, entry.text.size() - 2)) ||
                        entry.text.size() == 3,
                    "only digits stand before a window");
            Require(entry.text[1] != '-', "a minus in the middle is no data");
        }
    }
    return 0;
}
