// The desktop program's chart module (Qt Charts, Svg, OpenGL): loaded when a chart window
// first opens.

#include "chart_parts.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const void* qlr_chart_parts() {
    return &qlr::charts::LinkedChartParts();
}
