#pragma once

// "quillary-cli report-summary": the entries of a report file, one line each.

#include <string>

namespace qlr::cli {

struct ReportSummaryOptions {
    std::string file;
    bool json = false;
};

int RunReportSummary(const ReportSummaryOptions& options);

} // namespace qlr::cli
