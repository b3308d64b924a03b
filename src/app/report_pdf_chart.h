#pragma once

// The acceptance PDF's G/T chart, drawn as a picture: a mark per test against frequency.

#include "report/report_reader.h"

#include <QImage>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace qlr {

// One test of the report: its entry as written and its record, when there is one.
struct PdfRow {
    ReportEntry entry;
    std::optional<QJsonObject> record;
};

QImage GtChartImage(const std::vector<ReportEntry>& entries);

} // namespace qlr
