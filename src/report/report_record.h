#pragma once

// The record beside a report ("<report>.jsonl"): one JSON line per test with the whole
// evaluation (every input, the figure as written, the published model, the warnings, the
// uncertainty budget, where the flux came from, the sky), so that an entry's judgement can
// be rebuilt from the report's folder alone; a closing line at the close-out. Written with
// the entry under the report's lock and undone with it (report_file.h).

#include "gt/evaluation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

// Makes the record's line once the entry's index in the report (from 1) and the report's
// size with the entry (bytes) are known. The size lets the next writer take the index from
// the record's last line while the report is as that line left it, instead of counting.
using RecordLine = std::function<std::string(int entryIndex, std::int64_t reportSize)>;

// "GT2026_16_141210.qrp" -> "GT2026_16_141210.qrp.jsonl"
std::filesystem::path RecordPathFor(const std::filesystem::path& report);

// One line each, ending with LF. utc: the entry's UTC line as written; writtenUtc: the
// clock when the entry is written (seconds since 1970), beside the test's own time.
std::string TestRecordLine(const Evaluation& evaluation, const std::string& utc, int entryIndex,
                           std::int64_t reportSize, std::int64_t writtenUtc);
std::string CloseOutRecordLine(const std::string& utc);

// The entry index and the report's size a test's record line states (-1 when it states
// none: another kind of line, or a record from before the size was written).
struct RecordedPlace {
    int entry = -1;
    std::int64_t reportSize = -1;
};
RecordedPlace RecordedPlaceOf(std::string_view line);

} // namespace qlr
