#pragma once

// Writing a report file so that no entry is ever torn or lost: each write appends in one
// piece under an exclusive advisory lock (several processes may add tests to one report),
// a failed write is cut back to the length the file had before it, and a new report is
// created exclusively.

#include "report_record.h"

#include <filesystem>
#include <string>

namespace qlr {

struct FileWrite {
    bool ok = true;
    bool missing = false; // the file to append to does not exist (any more)
    int error = 0;        // the system's error number when it failed
    std::string reason;   // the system's reason when it failed
};

// Appends bytes to an existing file. With a record, its line goes to the report's record
// file (RecordPathFor) under the same lock, after the bytes: when either write fails both
// files are cut back, so an entry never stands without its record, nor the reverse.
FileWrite AppendToFile(const std::filesystem::path& path, const std::string& bytes,
                       const RecordLine* record = nullptr);

// Writes header + bytes as a new file. When another writer created the same report first,
// appends bytes after the header it wrote; a different file of that name is left alone
// ("File exists"). A failed creation leaves no file behind.
FileWrite CreateReportFile(const std::filesystem::path& path, const std::string& header,
                           const std::string& bytes, const RecordLine* record = nullptr);

// The number of test entries ("Start of Test" lines) in a report file.
int CountReportEntries(const std::filesystem::path& path);

} // namespace qlr
