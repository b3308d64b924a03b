#pragma once

// The "Calculation details" of an evaluation, as text: every step, the flux pair and
// interval for the Sun, the published model, the warnings and the uncertainty budget.

#include "evaluation.h"

#include <string>

namespace qlr {

// Lines end with LF.
std::string CalculationDetailsText(const Evaluation& evaluation);

} // namespace qlr
