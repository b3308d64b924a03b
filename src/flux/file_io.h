#pragma once

// Whole-file reading and atomic replacement, for the program's small text files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qlr {

// The file's bytes, or nothing (with the system's reason) when it cannot be read or is
// larger than maxBytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* reason = nullptr,
                                         std::size_t maxBytes = SIZE_MAX);

// Writes bytes to a temporary file beside path and renames it over path, so that the
// file is either the old one or the new one, never a torn mix. False with the system's
// reason when it cannot.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* reason = nullptr);

} // namespace qlr
