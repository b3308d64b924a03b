#include "chart_parts.h"

#include "flux_spectrum_window.h"
#include "report_chart_window.h"

namespace qlr::charts {
namespace {

std::unique_ptr<platform::SpectrumChart> NewSpectrum(platform::FileDialogService& files,
                                                     platform::MessageBoxService& messages,
                                                     QWidget* parent) {
    return std::make_unique<FluxSpectrumWindow>(files, messages, parent);
}

std::unique_ptr<platform::ReportChart> NewReportChart(platform::FileDialogService& files,
                                                      platform::MessageBoxService& messages,
                                                      QWidget* parent) {
    return std::make_unique<ReportChartWindow>(files, messages, parent);
}

} // namespace

const platform::ChartParts& LinkedChartParts() {
    static const platform::ChartParts parts{&NewSpectrum, &NewReportChart};
    return parts;
}

} // namespace qlr::charts
