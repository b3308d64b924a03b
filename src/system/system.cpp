/*
 * Wraps the platform's file, console and signal calls, with a Windows and a POSIX body for the
 * calls that differ, chosen at compile time. A file is replaced in two steps: WriteNewFileDurably
 * fills a new name and forces it to the disk, then RenameReplacing moves it over the old one.
 * Descriptor instead keeps one file open for appending: Open, then Lock, then its checks, WriteAll
 * and Sync, until Close gives the descriptor up. The functions on standard streams work on the
 * descriptor beneath the FILE and pass its buffer by.
 */
#include "system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <csignal>

namespace qlr::system {

std::filesystem::path Utf8Path(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(std::string(utf8)); // the bytes are the name
#endif
}

std::string Utf8Name(const std::filesystem::path& path) {
#ifdef _WIN32
    // u8string gives char8_t elements, which std::string does not accept, so the bytes are copied
    // across unchanged.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.string();
#endif
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    // The mode passes through path only to become the wide string that _wfopen takes: "rb" becomes
    // L"rb".
    return _wfopen(path.c_str(), std::filesystem::path(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// A failure after the create leaves the file under its name, partly written perhaps, so the caller
// must remove it before trying the same name again.
bool WriteNewFileDurably(const std::filesystem::path& path, std::string_view bytes,
                         std::string& why) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wbx");
    if (!file) {
        why = ErrorText(errno);
        return false;
    }
    // The order matters: fflush hands the C library's buffer to the system, and only then can
    // _commit force it to the disk.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    if (!written) {
        why = ErrorText(errno ? errno : EIO);
    }
    // fclose stands first so that it runs after a failed write too; the other way round, && would
    // skip it and leak the file.
    return std::fclose(file) == 0 && written;
#else
    // O_EXCL makes the open fail when the name exists, and the umask narrows the 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = ErrorText(errno);
        return false;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked: of 10 bytes it may take 6, and the next round offers
    // the 4 from offset 6. Empty bytes skip the loop and still give a synced, empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk.
            why = ErrorText(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        why = ErrorText(errno);
        ::close(fd);
        return false;
    }
    // close can be the first call to report a delayed write error, so its result counts too.
    if (::close(fd) != 0) {
        why = ErrorText(errno);
        return false;
    }
    return true;
#endif
}

bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string& why) {
#ifdef _WIN32
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // MoveFileExW reports through GetLastError, not errno, so the words come from the system
        // category and not from ErrorText.
        why = std::error_code(static_cast<int>(GetLastError()), std::system_category()).message();
        return false;
    }
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        why = ErrorText(errno);
        return false;
    }
    // The rename itself lives in the folder: flush it too (best effort).
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    // The rename has already happened here, so a folder that could not be opened or flushed does
    // not turn the result into a failure.
    return true;
}

// Overwrites fd_ without closing what it held: call Close before opening again with the same
// object.
bool Descriptor::Open(const std::filesystem::path& path, bool create) {
#ifdef _WIN32
    // _O_APPEND sends each write to the end of the file, so the seeks in LastByte and StartsWith
    // do not move where WriteAll writes. _SH_DENYNO lets other writers open the file as well; Lock
    // then puts them in turn.
    const int flags = _O_RDWR | _O_APPEND | _O_BINARY | (create ? _O_CREAT | _O_EXCL : 0);
    return _wsopen_s(&fd_, path.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE) == 0;
#else
    const int flags = O_RDWR | O_APPEND | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    fd_ = ::open(path.c_str(), flags, 0666);
    return fd_ >= 0;
#endif
}

bool Descriptor::Lock() {
#ifdef _WIN32
    // Offset 0 with both length halves at their maximum reaches far past the present end, so bytes
    // appended later are covered too.
    OVERLAPPED whole{};
    return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), LOCKFILE_EXCLUSIVE_LOCK, 0,
                      MAXDWORD, MAXDWORD, &whole) != 0;
#else
    int result = 0;
    // A signal can end the wait with EINTR before the lock is held; the wait then starts again.
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result == 0;
#endif
}

long long Descriptor::Size() const {
#ifdef _WIN32
    return _filelengthi64(fd_);
#else
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
#endif
}

bool Descriptor::Linked() const {
#ifdef _WIN32
    return true; // an open file cannot be removed on Windows
#else
    // Removing the last name of an open file leaves the descriptor working but brings its link
    // count to 0. Ask after Lock, when another writer may have removed the file during the wait.
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && info.st_nlink > 0;
#endif
}

int Descriptor::LastByte() const {
    const long long size = Size();
    if (size <= 0) {
        return -1;
    }
    unsigned char last = 0;
#ifdef _WIN32
    _lseeki64(fd_, size - 1, SEEK_SET);
    const int n = _read(fd_, &last, 1);
#else
    const ssize_t n = ::pread(fd_, &last, 1, static_cast<off_t>(size - 1));
#endif
    // last is unsigned, so a byte 0xFF comes back as 255 and cannot be mistaken for the -1 of a
    // failure.
    return n == 1 ? last : -1;
}

// Reads exactly as many bytes as text has, from offset 0. With a text of 8 bytes and a file of 5,
// the second read gives 0 and the answer is false; an empty text is true without a read.
bool Descriptor::StartsWith(const std::string& text) const {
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

// On false, a first part of bytes may already be in the file. A caller that took Size beforehand
// can cut it back with TruncateTo.
bool Descriptor::WriteAll(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
#ifdef _WIN32
        const int n = _write(fd_, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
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

bool Descriptor::Sync() {
#ifdef _WIN32
    return _commit(fd_) == 0;
#else
    return ::fsync(fd_) == 0;
#endif
}

void Descriptor::TruncateTo(long long length) {
#ifdef _WIN32
    _chsize_s(fd_, length);
#else
    // The result is stored because some C libraries make the compiler warn when ftruncate's result
    // is dropped.
    [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(length));
#endif
}

bool Descriptor::Close() {
    if (fd_ < 0) {
        return true;
    }
#ifdef _WIN32
    const bool closed = _close(fd_) == 0;
#else
    const bool closed = ::close(fd_) == 0;
#endif
    // Reset even when the close failed: the number may soon belong to another open file, which a
    // second Close, from the destructor for instance, would then close.
    fd_ = -1;
    return closed;
}

// Bytes already in the stream's own buffer are not seen here, so do not mix this with fread or
// fgets on the same stream.
long ReadSome(std::FILE* stream, char* buffer, std::size_t size) {
#ifdef _WIN32
    return _read(_fileno(stream), buffer, static_cast<unsigned>(size));
#else
    return static_cast<long>(::read(fileno(stream), buffer, size));
#endif
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(fileno(stream)) != 0;
#endif
}

// In Windows' text mode a written LF becomes CR LF and a read CR LF becomes LF. POSIX makes no
// such change, so nothing is done there.
void UseBinaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void CatchStopSignals(void (*handler)(int)) {
#ifdef _WIN32
    std::signal(SIGINT, handler ? handler : SIG_DFL);
    std::signal(SIGTERM, handler ? handler : SIG_DFL);
    std::signal(SIGBREAK, handler ? handler : SIG_DFL);
#else
    // Without SA_RESTART a read waiting for more input returns at once.
    struct sigaction action {};
    action.sa_handler = handler ? handler : SIG_DFL;
    // An empty mask blocks no further signals during the handler, so a SIGTERM can interrupt the
    // handling of a SIGINT.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

// Flush the stream before calling this after printf or fwrite, or the buffered text comes out
// behind these bytes.
bool WriteAll(std::FILE* stream, std::string_view bytes) {
    const int fd = fileno(stream);
    while (!bytes.empty()) {
#ifdef _WIN32
        // _write returns its count as an int, so a round is held to 2^30 bytes, which fits: 3 GiB
        // takes at least three rounds.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
        const int wrote = _write(fd, bytes.data(), static_cast<unsigned>(chunk));
#else
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
#endif
        if (wrote < 0) {
            if (errno == EINTR) {
                continue; // a signal came; the caller stops between rows
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

namespace {

#ifdef _WIN32
struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId&) const = default;
};

// Pipes and consoles are not disk files and get no id, which SameFile reads as "not the same".
std::optional<FileId> IdOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<FileId> IdOf(std::FILE* stream) {
    return IdOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

std::optional<FileId> IdOf(const std::filesystem::path& path) {
    // Access 0 asks for the file's attributes only, not its contents. FILE_FLAG_BACKUP_SEMANTICS
    // lets the open succeed on a folder as well.
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::optional<FileId> id = IdOf(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    return id;
}
#else
// An inode number is unique only within its device, so both are compared.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(std::FILE* stream) {
    struct stat st {};
    // Without the S_ISREG test, two streams both sent to /dev/null would count as one file.
    if (::fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

// stat follows symbolic links, so a link gives the id of the file it leads to.
std::optional<FileId> IdOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}
#endif

} // namespace

bool SameFile(std::FILE* stream, const std::filesystem::path& path) {
    const auto a = IdOf(stream);
    const auto b = IdOf(path);
    return a && b && *a == *b;
}

bool SameFile(std::FILE* stream, std::FILE* other) {
    const auto a = IdOf(stream);
    const auto b = IdOf(other);
    return a && b && *a == *b;
}

} // namespace qlr::system
