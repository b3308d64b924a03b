#pragma once

#include <string>

namespace qlr {

// The 58-line formula appendix of a closed report, each line ending with CR LF.
std::string FormulaAppendix();

} // namespace qlr
