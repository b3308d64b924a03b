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
#include <vector>

namespace qlr {

// Makes the record's line once the entry's index in the report (from 1) is known.
using RecordLine = std::function<std::string(int entryIndex)>;

// "GT2026_16_141210.qrp" -> "GT2026_16_141210.qrp.jsonl"
std::filesystem::path RecordPathFor(const std::filesystem::path& report);

// One line each, ending with LF. utc: the entry's UTC line as written; writtenUtc: the
// clock when the entry is written (seconds since 1970), beside the test's own time.
std::string TestRecordLine(const Evaluation& evaluation, const std::string& utc, int entryIndex,
                           std::int64_t writtenUtc);
std::string CloseOutRecordLine(const std::string& utc);

} // namespace qlr
