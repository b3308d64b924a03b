#include "report_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qlr {
namespace {

// The few file operations the writer needs, over the system's descriptors.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    // create: a new file only (fails with EEXIST when the name is taken).
    bool Open(const std::filesystem::path& path, bool create) {
#ifdef _WIN32
        const int flags = _O_RDWR | _O_APPEND | _O_BINARY | (create ? _O_CREAT | _O_EXCL : 0);
        return _wsopen_s(&fd_, path.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE) == 0;
#else
        const int flags = O_RDWR | O_APPEND | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
        fd_ = ::open(path.c_str(), flags, 0666);
        return fd_ >= 0;
#endif
    }

    bool Lock() {
#ifdef _WIN32
        OVERLAPPED whole{};
        return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), LOCKFILE_EXCLUSIVE_LOCK, 0,
                          MAXDWORD, MAXDWORD, &whole) != 0;
#else
        int result = 0;
        while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        return result == 0;
#endif
    }

    long long Size() const {
#ifdef _WIN32
        return _filelengthi64(fd_);
#else
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
#endif
    }

    // Whether the descriptor still names a file in a folder (a creator that gave up may
    // have removed it between our open and our lock).
    bool Linked() const {
#ifdef _WIN32
        return true; // an open file cannot be removed on Windows
#else
        struct stat info {};
        return ::fstat(fd_, &info) == 0 && info.st_nlink > 0;
#endif
    }

    bool StartsWith(const std::string& text) const {
        std::string head(text.size(), '\0');
        std::size_t got = 0;
        while (got < head.size()) {
#ifdef _WIN32
            _lseeki64(fd_, static_cast<long long>(got), SEEK_SET);
            const int n = _read(fd_, head.data() + got, static_cast<unsigned>(head.size() - got));
#else
            const ssize_t n =
                ::pread(fd_, head.data() + got, head.size() - got, static_cast<off_t>(got));
#endif
            if (n <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return head == text;
    }

    // Appends all of bytes; false with errno set when the system refused part of them.
    bool WriteAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
#ifdef _WIN32
            const int n =
                _write(fd_, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
#else
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
#endif
            if (n <= 0) {
                if (n == 0) {
                    errno = ENOSPC;
                }
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Sync() {
#ifdef _WIN32
        return _commit(fd_) == 0;
#else
        return ::fsync(fd_) == 0;
#endif
    }

    void TruncateTo(long long length) {
#ifdef _WIN32
        _chsize_s(fd_, length);
#else
        [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(length));
#endif
    }

    bool Close() {
        if (fd_ < 0) {
            return true;
        }
#ifdef _WIN32
        const bool closed = _close(fd_) == 0;
#else
        const bool closed = ::close(fd_) == 0;
#endif
        fd_ = -1;
        return closed;
    }

private:
    int fd_ = -1;
};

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
