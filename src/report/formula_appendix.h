#pragma once

#include <string>

namespace qlr {

// The 58-line formula appendix of a closed report, each line ending with CR LF: the text
// reports have always carried (its 0.533 and ln stand as they were written).
std::string FormulaAppendix();

// The formulas as the program computes them, for the signed acceptance report: lines
// ending with LF. f in MHz (g in GHz), D the antenna's size in m, El the elevation, Y the
// noise rise in dB, BF the beam factor.
// pairRule: how the Sun's flux pair f_L, f_H was chosen, in words ("the interval table's
// pair", "the two NOAA frequencies around f").
std::string FormulasAsComputed(const std::string& pairRule = "the flux pair f_L, f_H around f");

} // namespace qlr
