#pragma once

// "quillary-cli report-summary": the entries of a report file, one line each.

#include <string>

namespace CLI {
class App;
}

namespace qlr::cli {

struct ReportSummaryOptions {
    std::string file;
    bool json = false;
};

void AddReportSummaryCommand(CLI::App& app, ReportSummaryOptions& options);
int RunReportSummary(const ReportSummaryOptions& options);

} // namespace qlr::cli
