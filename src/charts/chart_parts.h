#pragma once

// The chart windows as the desktop program's chart module hands them over; programs that
// link them in give them to LinkChartParts.

#include "qt_layer/late_modules.h"

namespace qlr::charts {

const qt_layer::ChartParts& LinkedChartParts();

} // namespace qlr::charts
