#pragma once

// NOAA's solar radio data (the flux of recent days) kept as "noaaradio.txt": downloaded
// with the rules of the current-indices file (only a complete download of the right
// product replaces the copy, atomically) and read back for the "recent days" window.

#include "downloader.h"
#include "radio_data.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qlr {

inline constexpr char kNoaaRadioFile[] = "noaaradio.txt";

struct RadioLoad {
    std::optional<RadioData> data;
    std::string text;   // the file's bytes, for the spectrum
    std::string reason; // why there is no data: the download's or the file's
};

// Downloads, checks and keeps the file in folder, then reads it. On a failed download
// the copy already there stays untouched (and is not read: the reason says why).
RadioLoad DownloadRadioData(Downloader& downloader, const std::filesystem::path& folder);

// Reads the kept copy; reason says why not.
RadioLoad LoadRadioData(const std::filesystem::path& folder);

} // namespace qlr
