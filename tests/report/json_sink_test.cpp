#include "gt/c_format.h"
#include "report/json_sink.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace qlr {
namespace {

std::vector<std::string> Items(const std::string& array) {
    std::vector<std::string> items;
    std::size_t from = 1; // after '['
    while (from < array.size()) {
        const std::size_t to = array.find_first_of(",]", from);
        items.push_back(array.substr(from, to - from));
        from = to + 1;
    }
    return items;
}

// Numbers are written as their own text whether or not the same bits were written before:
// a pool small enough to repeat, large enough to collide, written in random order.
TEST(JsonTextSink, NumbersAreTheirOwnTextWrittenFirstOrAgain) {
    std::mt19937_64 random(11);
    std::vector<double> doubles;
    while (doubles.size() < 3000) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            doubles.push_back(value);
        }
    }
    doubles.insert(doubles.end(), {0.0, -0.0, 4.34, 13.0, 2250.0, 1e-300, 0.1 + 0.2});
    std::string text;
    JsonTextSink sink(text);
    std::vector<double> wroteDoubles;
    std::vector<float> wroteFloats;
    sink.BeginArray();
    for (int i = 0; i < 40000; ++i) {
        const double value = doubles[random() % doubles.size()];
        if (i % 3 == 0) {
            // A float of the same bits' neighbourhood (finite), as the record writes them.
            const auto f = static_cast<float>(std::fmod(value, 3.0e38));
            wroteFloats.push_back(f);
            sink.Float(f);
        } else {
            wroteDoubles.push_back(value);
            sink.Double(value);
        }
    }
    sink.End();
    const std::vector<std::string> items = Items(text);
    ASSERT_EQ(items.size(), wroteDoubles.size() + wroteFloats.size());
    std::size_t d = 0;
    std::size_t f = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string expected;
        if (i % 3 == 0) {
            AppendGeneral(expected, static_cast<double>(wroteFloats[f++]), 9);
        } else {
            char digits[32];
            expected.assign(digits,
                            std::to_chars(digits, digits + sizeof digits, wroteDoubles[d++]).ptr);
        }
        ASSERT_EQ(items[i], expected) << "item " << i;
    }
}

} // namespace
} // namespace qlr
