#pragma once

// Reading a report back: the test entries between "Start of Test" and "End of Test", for
// charts and summaries. Reports written last year, by the form or by quillary-cli, read the
// same; an entry a user's edit made unreadable is skipped and counted, never a failure.
// Text is UTF-8 (bytes that are not valid UTF-8 are taken as Latin-1). A report of any
// size is read line by line in flat memory.

#include "gt/test_setup.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

struct ReportEntry {
    std::string utc; // the stamp line as written ("UTC:Sat Dec 15 14:30:07 2007")
    std::string antennaId;
    std::int32_t source = kSourceSolar;
    std::string sourceWord; // as the report writes it: SUN, MOON, CASS-A
    std::int32_t frequencyMHz = 0;
    std::string polarization; // RHCP or LHCP, as written
    double gt = 0.0;          // dB/K, as written (four decimals)
    std::string gtText;       // the figure as written
    int index = 0;            // its place among the report's "Start of Test" lines, from 1
};

// Takes a report's lines one at a time and hands on each readable entry. A block holds a
// test's dozen short lines: one far longer, or with far more lines, is a user's edit and
// is skipped without being kept.
class ReportEntryReader {
public:
    // One line, without its line end (a CR before the LF is dropped here).
    std::optional<ReportEntry> Line(std::string_view line);
    // After the last line: a block that never ended is skipped.
    void Finish();
    int Skipped() const { return skipped_; }

    static constexpr std::size_t kMaxBlockLines = 64;
    static constexpr std::size_t kMaxLineBytes = 4096;

private:
    std::vector<std::string> block_;
    bool inside_ = false;
    bool oversized_ = false;
    int skipped_ = 0;
    int starts_ = 0;
};

struct ReportContents {
    std::vector<ReportEntry> entries;
    int skipped = 0; // blocks between the two markers that could not be read
};

ReportContents ReadReport(std::string_view text);

// Reads the report file line by line, calling onEntry for each readable entry; the count
// of skipped blocks, or nothing (with the system's reason) when the file cannot be read.
std::optional<int> ReadReportFile(const std::filesystem::path& path,
                                  const std::function<void(ReportEntry&&)>& onEntry,
                                  std::string* reason = nullptr);

// The whole report file's entries.
std::optional<ReportContents> ReadReportFile(const std::filesystem::path& path,
                                             std::string* reason = nullptr);

} // namespace qlr
