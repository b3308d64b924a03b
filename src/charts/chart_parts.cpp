/*
 * Two factory functions build the chart windows as owned pointers to their qt_layer base types,
 * and LinkedChartParts hands both out in one table, so callers need no concrete window class.
 */
#include "chart_parts.h"

#include "flux_spectrum_window.h"
#include "report_chart_window.h"

namespace qlr::charts {
namespace {

std::unique_ptr<qt_layer::SpectrumChart> NewSpectrum(qt_layer::FileDialogService& files,
                                                     qt_layer::MessageBoxService& messages,
                                                     QWidget* parent) {
    return std::make_unique<FluxSpectrumWindow>(files, messages, parent);
}

std::unique_ptr<qt_layer::ReportChart> NewReportChart(qt_layer::FileDialogService& files,
                                                      qt_layer::MessageBoxService& messages,
                                                      QWidget* parent) {
    return std::make_unique<ReportChartWindow>(files, messages, parent);
}

} // namespace

const qt_layer::ChartParts& LinkedChartParts() {
    // Static, because callers get a reference and qlr_chart_parts passes on its bare address.
    static const qt_layer::ChartParts parts{&NewSpectrum, &NewReportChart};
    return parts;
}

} // namespace qlr::charts
