#pragma once

// Axis ticks at round values (1, 2 or 5 x 10^n apart) covering a range, for the plots the
// program draws itself. Standard C++ only.

#include <cmath>
#include <vector>

namespace qlr {

struct RoundTicks {
    double step = 1;
    std::vector<double> values; // from the first multiple of step at or above low
};

// At most maxCount ticks between low and high (high above low).
inline RoundTicks RoundTicksFor(double low, double high, int maxCount) {
    RoundTicks ticks;
    const double span = high - low;
    if (!(span > 0) || maxCount < 1) {
        return ticks;
    }
    const double rough = span / maxCount;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        ticks.step = factor * power;
        if (ticks.step >= rough) {
            break;
        }
    }
    for (double v = std::ceil(low / ticks.step - 1e-9) * ticks.step; v <= high + 1e-9 * span;
         v += ticks.step) {
        ticks.values.push_back(std::fabs(v) < 1e-12 * ticks.step ? 0.0 : v);
    }
    return ticks;
}

} // namespace qlr
