#pragma once

// The acceptance PDF's G/T chart, drawn as a picture: a mark per test against frequency.

#include "record/recorded_test.h"
#include "report/report_reader.h"

#include <QImage>
#include <optional>
#include <vector>

namespace qlr {

// One test of the report: its entry as written and its record, when there is one.
struct PdfRow {
    ReportEntry entry;
    std::optional<record::RecordedTest> record;
};

QImage GtChartImage(const std::vector<ReportEntry>& entries);

} // namespace qlr
