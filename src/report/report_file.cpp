#include "report_file.h"

#include "entry_count.h"

#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <vector>

namespace qlr {
namespace {

using system::Descriptor;

FileWrite Failed(int error) {
    FileWrite result;
    result.ok = false;
    result.missing = error == ENOENT;
    result.error = error ? error : EIO;
    result.reason = system::ErrorText(error ? error : EIO);
    return result;
}

// What a file that does not end in a line end needs first, so that the next bytes start a
// line of their own (a writer killed mid-line leaves such a tail): nothing after a line end.
std::string LineEndRepair(const Descriptor& file, std::string_view lineEnd) {
    const int last = file.LastByte();
    if (last < 0 || last == '\n') {
        return {};
    }
    return last == '\r' ? std::string(lineEnd.substr(lineEnd.size() - 1)) : std::string(lineEnd);
}

constexpr std::string_view kReportLineEnd = "\r\n";
constexpr std::string_view kRecordLineEnd = "\n";

// The record's line, written before the report's bytes: a writer killed between the two
// leaves a line the report has no entry for (the next line of that index replaces it for
// the readers), never an entry without its line. Undo cuts the record back.
class RecordWrite {
public:
    explicit RecordWrite(std::filesystem::path path) : path_(std::move(path)) {}
    // False with errno set when the line cannot be written whole (the record then cut back).
    bool Write(const std::string& line) {
        if (!file_.Open(path_, false)) {
            if (errno != ENOENT || !file_.Open(path_, true)) {
                return false;
            }
            created_ = true;
        }
        before_ = file_.Size();
        if (before_ < 0) {
            return false;
        }
        if (!file_.WriteAll(LineEndRepair(file_, kRecordLineEnd) + line) || !file_.Sync()) {
            const int error = errno;
            Undo();
            errno = error;
            return false;
        }
        return true;
    }
    void Undo() {
        file_.TruncateTo(before_);
        file_.Sync();
        if (created_) {
            file_.Close();
            std::error_code ignored;
            std::filesystem::remove(path_, ignored); // no empty record is left behind
        }
    }
    bool Close() { return file_.Close(); }

private:
    std::filesystem::path path_;
    Descriptor file_;
    long long before_ = 0;
    bool created_ = false;
};

// The entries before a report of this size, from its record's last line when that line was
// written with the report at exactly this size (what a count would find); -1 otherwise.
int EntriesFromRecord(const std::filesystem::path& path, long long size) {
    std::ifstream in(RecordPathFor(path), std::ios::binary | std::ios::ate);
    const long long end = in ? static_cast<long long>(in.tellg()) : -1;
    constexpr long long kTail = 64 * 1024; // a test's line is a few kilobytes
    if (end <= 0) {
        return -1;
    }
    std::string tail(static_cast<std::size_t>(std::min(end, kTail)), '\0');
    in.seekg(end - static_cast<long long>(tail.size()));
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!in || tail.size() < 2 || tail.back() != '\n') {
        return -1;
    }
    const std::size_t from = tail.rfind('\n', tail.size() - 2);
    if (from == std::string::npos && static_cast<long long>(tail.size()) < end) {
        return -1; // the line began before the tail
    }
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    const RecordedPlace place =
        RecordedPlaceOf(std::string_view(tail).substr(start, tail.size() - 1 - start));
    return place.entry >= 1 && place.reportSize == size ? place.entry : -1;
}

// How many entries a report held at a size this process last wrote it to: the next entry's
// index is then counted from there, not from the start (a campaign of n entries would read
// n times the report). Bytes another writer appended meanwhile are counted; a file shorter
// than the size known (cut back, replaced) is counted whole.
struct KnownEntries {
    std::filesystem::path path;
    long long size = -1;
    int entries = 0;
};
std::mutex g_knownMutex;
KnownEntries g_known;

int EntriesBefore(const std::filesystem::path& path, long long size) {
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    if (g_known.size >= 0 && g_known.size <= size && g_known.path == path) {
        return g_known.entries + CountEntriesFrom(path, g_known.size);
    }
    // A process's first entry (each gt --report call): the record's last line says how many
    // there are while the report is as that line left it.
    const int recorded = EntriesFromRecord(path, size);
    return recorded >= 0 ? recorded : CountEntriesFrom(path, 0);
}

void Remember(const std::filesystem::path& path, long long size, int entries) {
    const std::lock_guard<std::mutex> lock(g_knownMutex);
    g_known = {path, size, entries};
}

// Appends bytes (and the record) under the lock; on any failure both files are cut back to
// their length before. The unlock comes with the close.
FileWrite AppendLocked(Descriptor& file, const std::string& entryBytes, long long before,
                       const std::filesystem::path& path, const RecordLine* record) {
    const std::string bytes = LineEndRepair(file, kReportLineEnd) + entryBytes;
    // Counted under the lock, before this entry: the entry's index in the report.
    const int entries = record ? EntriesBefore(path, before) : 0;
    const long long after = before + static_cast<long long>(bytes.size());
    RecordWrite recordWrite(RecordPathFor(path));
    if (record && !recordWrite.Write((*record)(entries + 1, after))) {
        FileWrite failed = Failed(errno);
        failed.missing = false;
        failed.reason = "its record " + RecordPathFor(path).filename().string() +
                        " could not be written: " + failed.reason;
        return failed;
    }
    if (!file.WriteAll(bytes) || !file.Sync()) {
        const int error = errno;
        file.TruncateTo(before);
        if (record) {
            recordWrite.Undo();
        }
        return Failed(error);
    }
    if (!file.Close() || (record && !recordWrite.Close())) {
        return Failed(errno);
    }
    if (record) {
        Remember(path, after, entries + EntriesIn(bytes));
    }
    return {};
}

} // namespace

struct ReportAppender::Files {
    Descriptor report;
    Descriptor record;
    long long reportStart = 0; // the sizes before the group: what a failed sync goes back to
    long long recordStart = 0;
    long long reportSize = 0; // with the group's bytes not yet written
    long long recordSize = 0;
    int entries = 0; // in the report so far
};

ReportAppender::ReportAppender(std::filesystem::path path) : path_(std::move(path)) {}

ReportAppender::~ReportAppender() {
    Commit();
}

FileWrite ReportAppender::Append(const std::string& header, const std::string& entry,
                                 const RecordLine& record) {
    if (!files_) {
        auto files = std::make_unique<Files>();
        // Created exclusively when new; another writer's empty new report gets the header
        // from whoever holds the lock first.
        if (!files->report.Open(path_, true)) {
            if (errno != EEXIST || !files->report.Open(path_, false)) {
                return Failed(errno);
            }
        }
        if (!files->report.Lock()) {
            return Failed(errno);
        }
        files->reportStart = files->reportSize = files->report.Size();
        const std::filesystem::path recordPath = RecordPathFor(path_);
        if (!files->record.Open(recordPath, false) &&
            (errno != ENOENT || !files->record.Open(recordPath, true))) {
            return Failed(errno);
        }
        files->recordStart = files->recordSize = files->record.Size();
        if (files->reportSize < 0 || files->recordSize < 0) {
            return Failed(errno);
        }
        files->entries = EntriesBefore(path_, files->reportSize);
        // A tail cut mid-line (a writer killed) is ended before the group's first bytes.
        reportBytes_ = LineEndRepair(files->report, kReportLineEnd);
        recordBytes_ = LineEndRepair(files->record, kRecordLineEnd);
        files->reportSize += static_cast<long long>(reportBytes_.size());
        files->recordSize += static_cast<long long>(recordBytes_.size());
        files_ = std::move(files);
    }
    Files& f = *files_;
    const std::size_t reportBefore = reportBytes_.size();
    if (f.reportSize == 0) {
        reportBytes_ += header;
    }
    reportBytes_ += entry;
    f.reportSize += static_cast<long long>(reportBytes_.size() - reportBefore);
    const std::size_t recordBefore = recordBytes_.size();
    recordBytes_ += record(f.entries + 1, f.reportSize);
    f.recordSize += static_cast<long long>(recordBytes_.size() - recordBefore);
    f.entries += 1;
    ends_.emplace_back(reportBytes_.size(), recordBytes_.size());
    ++pending_;
    return {};
}

FileWrite ReportAppender::Commit() {
    if (!files_) {
        return {};
    }
    Files& f = *files_;
    FileWrite result;
    int kept = pending_;
    int error = 0;
    // The record first: a writer killed between the two leaves lines without entries (read
    // as replaced by the next lines of their indices), never entries without lines.
    if (!f.record.WriteAll(recordBytes_) || !f.report.WriteAll(reportBytes_)) {
        // Not all of it fits: the entries that do, one by one, each with its record.
        error = errno;
        f.report.TruncateTo(f.reportStart);
        f.record.TruncateTo(f.recordStart);
        const std::string_view report = reportBytes_;
        const std::string_view record = recordBytes_;
        std::pair<std::size_t, std::size_t> from{0, 0};
        for (kept = 0; kept < pending_; ++kept) {
            const auto [reportEnd, recordEnd] = ends_[static_cast<std::size_t>(kept)];
            if (!f.record.WriteAll(record.substr(from.second, recordEnd - from.second)) ||
                !f.report.WriteAll(report.substr(from.first, reportEnd - from.first))) {
                f.report.TruncateTo(f.reportStart + static_cast<long long>(from.first));
                f.record.TruncateTo(f.recordStart + static_cast<long long>(from.second));
                break;
            }
            from = {reportEnd, recordEnd};
        }
        f.reportSize = f.reportStart + static_cast<long long>(from.first);
        f.entries -= pending_ - kept;
        if (kept == pending_) {
            error = 0; // it all went out after all
        }
    }
    reportBytes_.clear(); // the memory stays for the next group
    recordBytes_.clear();
    ends_.clear();
    if (!f.report.Sync() || !f.record.Sync()) {
        error = errno;
        kept = 0;
        f.report.TruncateTo(f.reportStart);
        f.record.TruncateTo(f.recordStart);
        f.report.Sync();
        f.record.Sync();
    } else {
        Remember(path_, f.reportSize, f.entries);
    }
    if (error) {
        result = Failed(error);
        result.kept = kept;
    }
    f.record.Close();
    f.report.Close(); // the lock goes with it
    files_.reset();
    pending_ = 0;
    return result;
}

int CountReportEntries(const std::filesystem::path& path) {
    return CountEntriesFrom(path, 0);
}

FileWrite AppendToFile(const std::filesystem::path& path, const std::string& bytes,
                       const RecordLine* record) {
    Descriptor file;
    // Never created here: a report that disappeared is an error, not a new empty file.
    if (!file.Open(path, false) || !file.Lock()) {
        return Failed(errno);
    }
    const long long before = file.Size();
    if (before < 0) {
        return Failed(errno);
    }
    return AppendLocked(file, bytes, before, path, record);
}

FileWrite CreateReportFile(const std::filesystem::path& path, const std::string& header,
                           const std::string& bytes, const RecordLine* record) {
    // A few rounds at most: another creator may remove an empty file it gave up on.
    for (int round = 0; round < 8; ++round) {
        Descriptor file;
        const bool created = file.Open(path, true);
        if (!created) {
            if (errno != EEXIST) {
                return Failed(errno);
            }
            if (!file.Open(path, false)) {
                if (errno == ENOENT) {
                    continue; // removed between the two opens
                }
                return Failed(errno);
            }
        }
        if (!file.Lock()) {
            return Failed(errno);
        }
        if (!file.Linked()) {
            continue;
        }
        const long long size = file.Size();
        if (size < 0) {
            return Failed(errno);
        }
        if (size == 0) {
            // Whoever holds the lock on an empty report writes its header.
            FileWrite result = AppendLocked(file, header + bytes, 0, path, record);
            if (!result.ok && created) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored); // no empty report is left behind
            }
            return result;
        }
        if (!file.StartsWith(header)) {
            return Failed(EEXIST); // another file of that name: never written over
        }
        return AppendLocked(file, bytes, size, path, record);
    }
    return Failed(EAGAIN);
}

} // namespace qlr
