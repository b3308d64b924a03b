#include "report_summary_command.h"

#include "cli_support.h"
#include "gt/utf8_text.h"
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
    // Entries are written as they are read: a campaign's report of any size takes no more
    // memory than one entry. The JSON is the object {"file", "entries", "skipped"}.
    std::string out;
    bool first = true;
    if (o.json) {
        out = nlohmann::ordered_json({{"file", Utf8Text(o.file)}}).dump();
        out.pop_back(); // the closing brace: the entries follow
        out += ",\"entries\":[";
    }
    const auto onEntry = [&](ReportEntry&& e) {
        if (o.json) {
            if (!first) {
                out += ',';
            }
            out += nlohmann::ordered_json(
                       {{"utc", e.utc},
                        {"antenna_id", e.antennaId},
                        {"source", kSourceNames[e.source]},
                        {"frequency_mhz", e.frequencyMHz},
                        {"polarization", e.polarization == "LHCP" ? "lhcp" : "rhcp"},
                        {"gt", DoubleJson(e.gt)}})
                       .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        } else {
            out += e.utc + '\t' + e.antennaId + '\t' + e.sourceWord + '\t' +
                   std::to_string(e.frequencyMHz) + '\t' + e.polarization + '\t' + e.gtText + '\n';
        }
        first = false;
        if (out.size() >= (1 << 16)) {
            std::cout << out;
            out.clear();
        }
    };
    std::string reason;
    const std::optional<int> skipped = ReadReportFile(o.file, onEntry, &reason);
    if (!skipped) {
        throw FileError("cannot read " + o.file + ": " + reason);
    }
    if (o.json) {
        out += "],\"skipped\":" + std::to_string(*skipped) + "}\n";
    }
    std::cout << out;
    if (!o.json && *skipped) {
        std::cerr << "quillary-cli: " << *skipped
                  << " entries could not be read and were skipped\n";
    }
    return kExitOk;
}

} // namespace qlr::cli
