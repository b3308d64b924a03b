#include "report_summary_command.h"

#include "cli_support.h"
#include "report/report_reader.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace qlr::cli {
namespace {

constexpr const char* kSourceNames[] = {"sun", "moon", "cass-a"};

} // namespace

void AddReportSummaryCommand(CLI::App& app, ReportSummaryOptions& o) {
    CLI::App* summary =
        app.add_subcommand("report-summary", "List the test entries of a report file");
    summary->add_option("FILE", o.file, "The report file (.qrp)")->required();
    summary->add_flag("--json", o.json, "Print one JSON object instead of text");
}

int RunReportSummary(const ReportSummaryOptions& o) {
    const ReportContents contents = ReadReport(ReadWholeFile(o.file));
    if (o.json) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const ReportEntry& e : contents.entries) {
            entries.push_back({{"utc", Latin1ToUtf8(e.utc)},
                               {"antenna_id", Latin1ToUtf8(e.antennaId)},
                               {"source", kSourceNames[e.source]},
                               {"frequency_mhz", e.frequencyMHz},
                               {"polarization", e.polarization == "LHCP" ? "lhcp" : "rhcp"},
                               {"gt", DoubleJson(e.gt)}});
        }
        const nlohmann::ordered_json out = {
            {"file", Latin1ToUtf8(o.file)}, {"entries", entries}, {"skipped", contents.skipped}};
        std::cout << out.dump() << '\n';
        return kExitOk;
    }
    for (const ReportEntry& e : contents.entries) {
        std::cout << e.utc << '\t' << e.antennaId << '\t' << e.sourceWord << '\t' << e.frequencyMHz
                  << '\t' << e.polarization << '\t' << e.gtText << '\n';
    }
    if (contents.skipped) {
        std::cerr << "quillary-cli: " << contents.skipped
                  << " entries could not be read and were skipped\n";
    }
    return kExitOk;
}

} // namespace qlr::cli
