#pragma once

// A rise measured by an instrument as the form and gt take it: the Y-factor and the
// readings behind it, each rounded to what the form shows, so that typing the printed
// arguments into gt gives the figure the form's Use gives, bit for bit.

#include <string>
#include <vector>

namespace qlr {

struct MeasuredRise {
    float deltaDb = 0.0f;          // the Y-factor, the figure's noise delta
    std::vector<float> readingsDb; // the readings' own rises: the type A term
    std::string deltaText;         // as shown
    std::vector<std::string> readingTexts;
};

MeasuredRise RiseAsShown(double yDb, const std::vector<double>& readingsDb);

// "--delta 3.38235 --delta-readings 3.3,3.7,3.1" (no --delta-readings for one reading).
std::vector<std::string> GtArguments(const MeasuredRise& rise);

} // namespace qlr
