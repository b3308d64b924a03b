#pragma once

// The newest-first list of status lines the form's status field shows.

#include <cstddef>
#include <string>
#include <string_view>

namespace qlr {

class UtcStamp;

class StatusLog {
public:
    // The field held 2000 bytes with its terminator; the log keeps to that size by
    // dropping its oldest whole lines.
    static constexpr std::size_t kMaxLength = 1999;

    // Replaces the log with "Application started: " + stamp + CR LF (no time tag).
    void Start(const UtcStamp& stamp);
    // Puts message + time tag + CR LF on top. Does not refresh the stamp.
    void PostStatus(std::string_view message, const UtcStamp& stamp);

    const std::string& Text() const { return text_; }

private:
    void Push(std::string line);

    std::string text_;
};

} // namespace qlr
