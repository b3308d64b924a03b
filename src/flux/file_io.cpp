/*
 * Reads a file whole under a size limit, and replaces a file by way of a temporary one. Both
 * functions tell failure by their return value and put the cause in the optional reason, which is
 * left untouched on success.
 */
#include "file_io.h"

#include "system/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

namespace qlr {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* reason,
                                         std::size_t maxBytes) {
    // Cleared so that an older error is not reported as this one; if errno is still 0 on failure,
    // EIO stands in.
    errno = 0;
    std::FILE* opened = system::OpenFile(path, "rb");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
    const auto fail = [reason](const std::string& why) -> std::optional<std::string> {
        if (reason) {
            *reason = why;
        }
        return std::nullopt;
    };
    if (!file) {
        return fail(system::ErrorText(errno ? errno : EIO));
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // bytes never exceeds maxBytes, so the subtraction cannot wrap, as adding got to the size
        // could with SIZE_MAX. With a limit of 100000, a first chunk of 65536 leaves room for
        // 34464.
        if (got > maxBytes - bytes.size()) {
            constexpr std::size_t kMiB = 1024 * 1024;
            return fail(maxBytes % kMiB == 0
                            ? "the file is over " + std::to_string(maxBytes / kMiB) + " MiB"
                            : "the file is over " + std::to_string(maxBytes) + " bytes");
        }
        bytes.append(buffer, got);
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    // An empty file is a success with an empty string.
    if (std::ferror(file.get())) {
        return fail(system::ErrorText(errno ? errno : EIO));
    }
    return bytes;
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* reason) {
    std::random_device random;
    std::filesystem::path temporary = path;
    // Extending the full path keeps the temporary file in the same directory, so the rename stays
    // within one file system.
    temporary += ".tmp" + std::to_string(random() % 1000000);
    std::string why;
    if (system::WriteNewFileDurably(temporary, bytes, why) &&
        system::RenameReplacing(temporary, path, why)) {
        return true;
    }
    // The error_code overload does not throw, and why keeps the cause of the failed write or
    // rename.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (reason) {
        *reason = why;
    }
    return false;
}

} // namespace qlr
