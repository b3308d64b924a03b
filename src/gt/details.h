#pragma once

// The "Calculation details" of an evaluation, as text: every step, the flux pair and
// interval for the Sun, the published model, the warnings and the uncertainty budget.

#include "evaluation.h"

#include <string>
#include <vector>

namespace qlr {

// Where the solar flux came from, one line each (none for typed flux): the product and its
// issue, the day, observatory and observation time, the age at the test, and each
// observatory's flux at the test frequency when there are several.
std::vector<std::string> FluxSourceLines(const Evaluation& evaluation);

// Lines end with LF.
std::string CalculationDetailsText(const Evaluation& evaluation);

} // namespace qlr
