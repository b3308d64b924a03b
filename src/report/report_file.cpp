#include "report_file.h"

#include "system/system.h"

#include <cerrno>
#include <cstring>

namespace qlr {
namespace {

using system::Descriptor;

FileWrite Failed(int error) {
    FileWrite result;
    result.ok = false;
    result.missing = error == ENOENT;
    result.error = error ? error : EIO;
    result.reason = std::strerror(error ? error : EIO);
    return result;
}

// Appends bytes under the lock; on any failure the file is cut back to its length before.
// The unlock comes with the close.
FileWrite AppendLocked(Descriptor& file, const std::string& bytes, long long before) {
    if (!file.WriteAll(bytes) || !file.Sync()) {
        const int error = errno;
        file.TruncateTo(before);
        return Failed(error);
    }
    if (!file.Close()) {
        return Failed(errno);
    }
    return {};
}

} // namespace

FileWrite AppendToFile(const std::filesystem::path& path, const std::string& bytes) {
    Descriptor file;
    // Never created here: a report that disappeared is an error, not a new empty file.
    if (!file.Open(path, false) || !file.Lock()) {
        return Failed(errno);
    }
    const long long before = file.Size();
    if (before < 0) {
        return Failed(errno);
    }
    return AppendLocked(file, bytes, before);
}

FileWrite CreateReportFile(const std::filesystem::path& path, const std::string& header,
                           const std::string& bytes) {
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
            FileWrite result = AppendLocked(file, header + bytes, 0);
            if (!result.ok && created) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored); // no empty report is left behind
            }
            return result;
        }
        if (!file.StartsWith(header)) {
            return Failed(EEXIST); // another file of that name: never written over
        }
        return AppendLocked(file, bytes, size);
    }
    return Failed(EAGAIN);
}

} // namespace qlr
