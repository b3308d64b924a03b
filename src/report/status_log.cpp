#include "status_log.h"

#include "utc_stamp.h"

namespace qlr {
namespace {

constexpr char kStartPrefix[] = "Application started: ";
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

void StatusLog::Start(const UtcStamp& stamp) {
    text_.clear();
    Push(kStartPrefix + stamp.Text());
}

void StatusLog::PostStatus(std::string_view message, const UtcStamp& stamp) {
    Push(std::string(message) + stamp.TimeTag());
}

void StatusLog::Push(std::string line) {
    // A single line longer than the whole log is cut; nothing else is.
    if (line.size() + kLineEnd.size() > kMaxLength) {
        line.resize(kMaxLength - kLineEnd.size());
    }
    line += kLineEnd;
    const std::size_t room = kMaxLength - line.size();
    if (text_.size() > room) {
        // Keep the newest lines that fit whole; a line ends just after its LF.
        std::size_t keep = 0;
        std::size_t next = 0;
        while ((next = text_.find('\n', keep)) != std::string::npos && next + 1 <= room) {
            keep = next + 1;
        }
        text_.resize(keep);
    }
    text_.insert(0, line);
}

} // namespace qlr
