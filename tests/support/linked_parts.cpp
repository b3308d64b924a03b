// The shell's tests reach the chart windows and the network through the parts linked into
// them (their classes are the tests' own); late_modules_test loads the real modules.

#include "charts/chart_parts.h"
#include "qt_layer/network_parts.h"

namespace {

[[maybe_unused]] const bool kLinked = [] {
    qlr::qt_layer::LinkNetworkParts(&qlr::qt_layer::LinkedNetworkParts());
    qlr::qt_layer::LinkChartParts(&qlr::charts::LinkedChartParts());
    return true;
}();

} // namespace
