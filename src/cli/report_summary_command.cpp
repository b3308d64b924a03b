#include "report_summary_command.h"

#include "cli_support.h"
#include "gt/utf8_text.h"
#include "gt/words.h"
#include "record/recorded_test.h"
#include "report/report_reader.h"
#include "system/system.h"

#include <cstdio>
#include <iostream>
#include <vector>

namespace qlr::cli {
namespace {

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
    record::RecordAlongReport records(system::Utf8Path(o.file));
    std::vector<std::string> unpaired; // entries without their record line (a crash, an edit)
    const auto onEntry = [&](ReportEntry&& e) {
        std::optional<record::RecordedTest> recorded = records.For(e.index, e.utc);
        if (records.Exists() && !recorded) {
            unpaired.push_back(std::to_string(e.index) + " (" + e.utc + ": " + records.Miss() +
                               ")");
        }
        if (o.json) {
            if (!first) {
                out += ',';
            }
            nlohmann::ordered_json entry = {
                {"utc", e.utc},
                {"antenna_id", e.antennaId},
                {"source", words::kSources[static_cast<std::size_t>(e.source)]},
                {"frequency_mhz", e.frequencyMHz},
                {"polarization", e.polarization == "LHCP" ? "lhcp" : "rhcp"},
                {"gt", DoubleJson(e.gt)}};
            if (recorded) {
                entry["record"] = JsonAsWritten(recorded->line);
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
    if (!unpaired.empty()) {
        // Each named, so that the test can be found and calculated again.
        std::string list;
        for (std::size_t i = 0; i < unpaired.size() && i < 10; ++i) {
            list += (i ? ", " : "") + unpaired[i];
        }
        if (unpaired.size() > 10) {
            list += " and " + std::to_string(unpaired.size() - 10) + " more";
        }
        std::cerr << "quillary-cli: " << unpaired.size()
                  << " entries have no matching line in the record: entry " << Printable(list)
                  << '\n';
    }
    if (const int tooLong = records.TooLong()) {
        std::cerr << "quillary-cli: the record holds " << tooLong
                  << " line(s) longer than 1 MiB: not read\n";
    }
    if (first) {
        std::cerr << "quillary-cli: " << Printable(o.file) << " has no test entries"
                  << (StartsWithUtf16Mark(o.file) ? " (it is UTF-16 text: save it as UTF-8)" : "")
                  << '\n';
    }
    return kExitOk;
}

} // namespace qlr::cli
