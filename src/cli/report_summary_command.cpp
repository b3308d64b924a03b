#include "report_summary_command.h"

#include "cli_support.h"
#include "gt/utf8_text.h"
#include "report/report_reader.h"
#include "report/report_record.h"
#include "system/system.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace qlr::cli {
namespace {

constexpr const char* kSourceNames[] = {"sun", "moon", "cass-a"};

// A report an editor saved as UTF-16 reads as no entries: say why.
bool StartsWithUtf16Mark(const std::string& file) {
    std::FILE* f = system::OpenFile(system::Utf8Path(file), "rb");
    if (!f) {
        return false;
    }
    unsigned char mark[2] = {};
    const bool utf16 = std::fread(mark, 1, 2, f) == 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) ||
                                                          (mark[0] == 0xFE && mark[1] == 0xFF));
    std::fclose(f);
    return utf16;
}

} // namespace

int RunReportSummary(const ReportSummaryOptions& o) {
    // Entries are written as they are read: a campaign's report of any size takes no more
    // memory than one entry. The JSON is the object {"file", "entries", "skipped"}.
    std::string out;
    bool first = true;
    if (o.json) {
        out = JsonText(nlohmann::ordered_json({{"file", Utf8Text(o.file)}}));
        out.pop_back(); // the closing brace: the entries follow
        out += ",\"entries\":[";
    }
    // The record beside the report holds its lines in entry order: read along with it.
    std::ifstream records(RecordPathFor(system::Utf8Path(o.file)), std::ios::binary);
    std::optional<nlohmann::ordered_json> pendingRecord;
    const auto recordOf = [&](const ReportEntry& e) -> std::optional<nlohmann::ordered_json> {
        while (true) {
            if (!pendingRecord) {
                std::string line;
                if (!o.json || !records || !std::getline(records, line)) {
                    return std::nullopt;
                }
                nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(line, nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object() ||
                    parsed.value("kind", "") != "test" || !parsed.contains("entry") ||
                    !parsed["entry"].is_number_integer()) {
                    continue;
                }
                pendingRecord = std::move(parsed);
            }
            const int index = (*pendingRecord)["entry"].get<int>();
            if (index < e.index) {
                pendingRecord.reset();
                continue;
            }
            if (index > e.index) {
                return std::nullopt;
            }
            std::optional<nlohmann::ordered_json> found;
            if ((*pendingRecord).value("utc", "") == e.utc) {
                found = std::move(pendingRecord);
            }
            pendingRecord.reset();
            return found;
        }
    };
    const auto onEntry = [&](ReportEntry&& e) {
        if (o.json) {
            if (!first) {
                out += ',';
            }
            nlohmann::ordered_json entry = {
                {"utc", e.utc},
                {"antenna_id", e.antennaId},
                {"source", kSourceNames[e.source]},
                {"frequency_mhz", e.frequencyMHz},
                {"polarization", e.polarization == "LHCP" ? "lhcp" : "rhcp"},
                {"gt", DoubleJson(e.gt)}};
            if (std::optional<nlohmann::ordered_json> record = recordOf(e)) {
                entry["record"] = std::move(*record);
            }
            out += JsonText(entry);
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
    const std::optional<int> skipped = ReadReportFile(system::Utf8Path(o.file), onEntry, &reason);
    if (!skipped) {
        throw FileError("cannot read " + o.file + ": " + reason);
    }
    if (o.json) {
        out += "],\"skipped\":" + std::to_string(*skipped) + "}\n";
    }
    std::cout << out;
    if (*skipped) {
        std::cerr << "quillary-cli: " << *skipped
                  << " entries could not be read and were skipped\n";
    }
    if (first) {
        std::cerr << "quillary-cli: " << Printable(o.file) << " has no test entries"
                  << (StartsWithUtf16Mark(o.file) ? " (it is UTF-16 text: save it as UTF-8)" : "")
                  << '\n';
    }
    return kExitOk;
}

} // namespace qlr::cli
