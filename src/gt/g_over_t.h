#pragma once

// The three G/T computations. Inputs are the form's 32-bit values widened exactly;
// the arithmetic is double precision in the documented order and only the result is
// narrowed to a 32-bit float, so the numbers match earlier reports bit for bit.
// Nothing is range-checked: a zero elevation or delta gives inf or NaN, which is shown
// as it comes out.

#include "constants.h"
#include "flux_interval.h"
#include "gt_result.h"
#include "test_setup.h"

#include <cstdint>

namespace qlr {

// Flux in solar flux units at f, on the power law through (fL, SL) and (fH, SH);
// all frequencies in MHz.
double InterpolateSolarFlux(double f, double fL, double fH, double SL, double SH);

// Solar G/T for the given flux interval (1..5) and its two flux values.
GtResult ComputeSolarGt(const TestSetup& setup, std::int32_t fluxInterval, std::int32_t fluxLowSfu,
                        std::int32_t fluxHighSfu);
// The same for any pair of NOAA frequencies (an observation's own pair).
GtResult ComputeSolarGt(const TestSetup& setup, const FluxInterval& pair, std::int32_t fluxLowSfu,
                        std::int32_t fluxHighSfu);
// discDiameterDeg: the Moon's angular diameter; the classic figure uses 0.553 degrees.
GtResult ComputeLunarGt(const TestSetup& setup,
                        double discDiameterDeg = constants::kDiscDiameterDeg);
GtResult ComputeCassAGt(const TestSetup& setup, std::int32_t year);

// The same computations storing m_gt and m_beamFactor. SolarGt uses the current
// m_fluxInterval (1..5) and its two flux values, which the caller has checked.
void SolarGt(const TestSetup& setup, ComputationState& state);
void LunarGt(const TestSetup& setup, ComputationState& state);
void CassAGt(const TestSetup& setup, ComputationState& state, std::int32_t year);

} // namespace qlr
