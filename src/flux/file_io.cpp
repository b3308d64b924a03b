#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#include <memory>
#include <random>
#include <system_error>

namespace qlr {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason,
                                         std::size_t maxBytes) {
    errno = 0;
#ifdef _WIN32
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
    const auto fail = [reason](const std::string& why) -> std::optional<std::string> {
        if (reason) {
            *reason = why;
        }
        return std::nullopt;
    };
    if (!file) {
        return fail(std::strerror(errno ? errno : EIO));
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (got > maxBytes - bytes.size()) {
            constexpr std::size_t kMiB = 1024 * 1024;
            return fail(maxBytes % kMiB == 0
                            ? "the file is over " + std::to_string(maxBytes / kMiB) + " MiB"
                            : "the file is over " + std::to_string(maxBytes) + " bytes");
        }
        bytes.append(buffer, got);
    }
    if (std::ferror(file.get())) {
        return fail(std::strerror(errno ? errno : EIO));
    }
    return bytes;
}

namespace {

// Writes all of bytes to a new file and forces them to the disk, so that the rename that
// follows can never publish an empty or short file after a power loss.
bool WriteDurably(const std::filesystem::path& path, std::string_view bytes, std::string& why) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wbx");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    if (!written) {
        why = std::strerror(errno ? errno : EIO);
    }
    return std::fclose(file) == 0 && written;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            why = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
#endif
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& why) {
#ifdef _WIN32
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = std::error_code(static_cast<int>(GetLastError()), std::system_category()).message();
        return false;
    }
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        why = std::strerror(errno);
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
    return true;
}

} // namespace

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* reason) {
    std::random_device random;
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(random() % 1000000);
    std::string why;
    if (WriteDurably(temporary, bytes, why) && RenameOver(temporary, path, why)) {
        return true;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (reason) {
        *reason = why;
    }
    return false;
}

} // namespace qlr
