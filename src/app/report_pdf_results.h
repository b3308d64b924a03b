#pragma once

// The acceptance PDF's results: one table row per test, the decision rule when a test was
// decided, and each test's uncertainty budget; plain text, painted row by row.

#include "report_pdf_chart.h"
#include "report_pdf_pages.h"

#include <QStringList>

namespace qlr {

struct ResultsParts {
    pdf::TablePart table;
    pdf::TablePart budgets;   // a row per term of each test
    pdf::ListPart conditions; // each test's air, source figures, instrument and cycles
    QStringList deviations;   // each test's warnings, "Test n: ..."
};

// The results, a test at a time (its record read, used and let go: a campaign's records
// are never all held at once).
class Results {
public:
    Results();
    void Add(const PdfRow& row);
    ResultsParts& Parts() { return parts_; }

private:
    ResultsParts parts_;
    bool anyConformity_ = false;
};

} // namespace qlr
