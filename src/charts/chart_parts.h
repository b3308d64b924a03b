#pragma once

// The chart windows as the desktop program's chart module hands them over; programs that
// link them in give them to LinkChartParts.

#include "platform/late_modules.h"

namespace qlr::charts {

const platform::ChartParts& LinkedChartParts();

} // namespace qlr::charts
