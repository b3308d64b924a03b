#pragma once

// Writing a report file so that no entry is ever torn or lost: each write appends in one
// piece under an exclusive advisory lock (several processes may add tests to one report),
// a failed write is cut back to the length the file had before it, and a new report is
// created exclusively.

#include <filesystem>
#include <string>

namespace qlr {

struct FileWrite {
    bool ok = true;
    bool missing = false; // the file to append to does not exist (any more)
    int error = 0;        // the system's error number when it failed
    std::string reason;   // the system's reason when it failed
};

// Appends bytes to an existing file.
FileWrite AppendToFile(const std::filesystem::path& path, const std::string& bytes);

// Writes header + bytes as a new file. When another writer created the same report first,
// appends bytes after the header it wrote; a different file of that name is left alone
// ("File exists"). A failed creation leaves no file behind.
FileWrite CreateReportFile(const std::filesystem::path& path, const std::string& header,
                           const std::string& bytes);

} // namespace qlr
