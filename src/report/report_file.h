#pragma once

// Writing a report file so that no entry is ever torn or lost: each write appends in one
// piece under an exclusive advisory lock (several processes may add tests to one report),
// a failed write is cut back to the length the file had before it, and a new report is
// created exclusively.

#include "report_record.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qlr {

struct FileWrite {
    bool ok = true;
    bool missing = false; // the file to append to does not exist (any more)
    int error = 0;        // the system's error number when it failed
    std::string reason;   // the system's reason when it failed
    int kept = 0;         // a campaign's group that failed: its first entries that stand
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

// A campaign's writer: entries appended one after another under one hold of the lock, made
// durable together (group commit). The group's bytes are held until Commit, which writes
// them (two writes, not two an entry), syncs both files and lets other writers in. When
// the group cannot be written whole (a full disk), its entries that fit are kept, each
// with its record, and the result says how many (kept); a failed sync cuts the group back.
class ReportAppender {
public:
    explicit ReportAppender(std::filesystem::path path);
    ~ReportAppender();
    ReportAppender(const ReportAppender&) = delete;
    ReportAppender& operator=(const ReportAppender&) = delete;

    // Adds the entry (after header when the report is new) and its record line to the group.
    FileWrite Append(const std::string& header, const std::string& entry, const RecordLine& record);
    // Writes the entries appended so far and makes them durable, then releases the lock; a
    // failed write or sync cuts both files back to before them.
    FileWrite Commit();
    int Pending() const { return pending_; }

private:
    struct Files;
    std::filesystem::path path_;
    std::unique_ptr<Files> files_;
    int pending_ = 0;
    std::string reportBytes_; // the group's, written at the commit
    std::string recordBytes_;
    std::vector<std::pair<std::size_t, std::size_t>> ends_; // each entry's end in both
};

// The number of test entries ("Start of Test" lines) in a report file.
int CountReportEntries(const std::filesystem::path& path);

} // namespace qlr
