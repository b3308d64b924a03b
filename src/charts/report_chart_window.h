#pragma once

// The G/T of every test in a report file against frequency: one series per source and
// polarization, the antenna identifier in each point's tooltip. Read from the file itself.

#include "chart_window.h"
#include "qt_layer/late_modules.h"
#include "report/report_reader.h"

#include <map>

class QXYSeries;

namespace qlr::charts {

inline constexpr char kReportChartTitle[] = "Report G/T chart";

class ReportChartWindow : public ChartWindow, public qt_layer::ReportChart {
public:
    ReportChartWindow(qt_layer::FileDialogService& files, qt_layer::MessageBoxService& messages,
                      QWidget* parent = nullptr);
    QWidget* Window() override { return this; }

    // Reads the report and draws it; false with the system's reason when it cannot be read
    // or holds no test at all (a 0-byte or another file is not a report).
    bool Load(const QString& path, QString* error) override;
    // The report shown (empty before one).
    const QString& Path() const override { return m_path; }
    void Show(const QString& name, const ReportContents& contents);

    // The text the tooltip of a point shows.
    QString PointText(const QXYSeries* series, const QPointF& point) const;

private:
    std::map<const QXYSeries*, std::vector<ReportEntry>> m_entries;
    QString m_path;
};

} // namespace qlr::charts
