#pragma once

// The "Calculation details" of the last calculation, as text: every step, the flux pair
// and interval for the Sun, the published model, the warnings and the uncertainty budget.

#include "judgement.h"
#include "test_setup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qlr {

// Lines end with LF. fluxFileTime is the NOAA file's issue time ("" when the flux was
// typed); testTimeUtc the moment of the calculation.
std::string CalculationDetailsText(const TestSetup& setup, const ComputationState& state,
                                   std::int32_t year, const std::string& fluxFileTime,
                                   std::optional<std::int64_t> testTimeUtc,
                                   const SourceFluxUncertainty& uncertainty);

} // namespace qlr
