#pragma once

// The coverage factor for about 95 % (95.45 %, the normal distribution's 2 sigma) from the
// effective degrees of freedom: Student's t.

namespace qlr {

// t(95.45 %, nu): nu rounded down to the table's entries up to 20, interpolated in 1/nu
// above; infinity (or any nu beyond the table) gives 2. nu below 1 is taken as 1.
double CoverageFactor(double nuEff);

} // namespace qlr
