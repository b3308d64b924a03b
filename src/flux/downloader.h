#pragma once

// Fetching NOAA's current indices file, behind an interface: the retrieval decides when,
// the front end decides how (and shows progress).

#include <string>
#include <vector>

namespace qlr {

class Downloader {
public:
    virtual ~Downloader() = default;
    // The whole body on success; false with a short reason on any failure (no answer,
    // an HTTP status other than 2xx, a time-out, an empty or oversized body, a cancel).
    virtual bool Download(std::string& body, std::string& reason) = 0;
    // What the last download wants the user to know although it went on (a setting that
    // fell back to its default); emptied by the call.
    virtual std::vector<std::string> TakeNotices() { return {}; }
};

} // namespace qlr
