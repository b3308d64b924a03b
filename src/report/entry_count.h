#pragma once

// Counting a report's test entries as its readers count them, so that the index a writer
// gives an entry is the one report-summary and the PDF find.

#include <filesystem>
#include <string_view>

namespace qlr {

// The entries of the file from offset (a line's start) on, a block at a time.
int CountEntriesFrom(const std::filesystem::path& path, long long offset);

// The entries in bytes that start after a line end.
int EntriesIn(std::string_view bytes);

} // namespace qlr
