#pragma once

// The acceptance PDF's results: one table row per test, the decision rule when a test was
// decided, and each test's uncertainty budget.

#include "report_pdf_chart.h"

#include <QString>
#include <set>
#include <vector>

namespace qlr {

// HTML of the results; each test's warnings go into deviations, its entry index into read.
QString ResultsHtml(const std::vector<PdfRow>& rows, QString& deviations, std::set<int>& read);

} // namespace qlr
