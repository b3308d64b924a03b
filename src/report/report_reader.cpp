/*
 * Turns report text back into test entries. Lines go one at a time through a small state machine
 * that gathers what stands between a start and an end marker and parses the block when the end
 * marker comes. Two drivers split the lines, one from text in memory and one from a file read in
 * chunks, and both finish with a call that counts a block left open. A block that does not parse
 * adds to the skipped count; only a failed open or read makes the file versions return nothing.
 */
#include "report_reader.h"

#include "gt/conversions.h"
#include "gt/utf8_text.h"
#include "system/system.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

namespace qlr {
namespace {

constexpr std::string_view kStart = "Start of Test ";
constexpr std::string_view kEnd = "End of Test ";

// A CR is dropped only at the back. The result is a view into the argument, so it lives no longer
// than that text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value after "label" on a line of the block, if the line is there.
std::optional<std::string_view> Field(const std::vector<std::string>& lines,
                                      std::string_view label) {
    // The label must begin the line, so an indented line is not found, and the first match wins
    // when a label is repeated.
    for (const std::string_view line : lines) {
        if (line.substr(0, label.size()) == label) {
            return Trim(line.substr(label.size()));
        }
    }
    return std::nullopt;
}

// All six labels must be present and readable, or the whole block is refused. The index stays 0
// here, because only the reader that counts start lines knows it.
std::optional<ReportEntry> Entry(const std::vector<std::string>& lines) {
    ReportEntry e;
    const auto utc = Field(lines, "UTC:");
    const auto source = Field(lines, "Measurement source = ");
    const auto antenna = Field(lines, "Antenna ID = ");
    const auto frequency = Field(lines, "RF frequency of test = ");
    const auto polarity = Field(lines, "Receive polarity of test = ");
    const auto gt = Field(lines, "G/T Calculation = ");
    if (!utc || !source || !antenna || !frequency || !polarity || !gt) {
        return std::nullopt;
    }
    // The trimmed value is joined to its label again, so "UTC: Sat" and "UTC:Sat" both come out as
    // "UTC:Sat".
    e.utc = Utf8Text("UTC:" + std::string(*utc));
    e.antennaId = Utf8Text(*antenna);
    e.sourceWord = std::string(*source);
    if (*source == "SUN") {
        e.source = kSourceSolar;
    } else if (*source == "MOON") {
        e.source = kSourceMoon;
    } else if (*source == "CASS-A") {
        e.source = kSourceCassA;
    } else {
        return std::nullopt;
    }
    // What follows the number must be exactly the unit: "2250 MHz" leaves " MHz", which trims to
    // "MHz" and passes, while "2250 GHz" is refused.
    std::size_t used = 0;
    const auto mhz = ReadInteger(*frequency, &used);
    if (!mhz || Trim(frequency->substr(used)) != "MHz") {
        return std::nullopt;
    }
    e.frequencyMHz = *mhz;
    if (*polarity != "RHCP" && *polarity != "LHCP") {
        return std::nullopt;
    }
    e.polarization = std::string(*polarity);
    const auto value = ReadDecimal(*gt, &used);
    if (!value || Trim(gt->substr(used)) != "dB/K") {
        return std::nullopt;
    }
    // For "23.4567 dB/K" this keeps "23.4567". Trimming matters because from_chars does not skip
    // leading spaces.
    e.gtText = std::string(Trim(gt->substr(0, used)));
    // The text as written, not its 32-bit narrowing; from_chars reads it in any locale. A
    // figure read only in part ("0x18", "+2.2246") is an edit, not a number.
    const char* end = e.gtText.data() + e.gtText.size();
    const auto [stop, error] = std::from_chars(e.gtText.data(), end, e.gt);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return e;
}

} // namespace

// Returns an entry only on the end line of a readable block; nothing on every other line.
std::optional<ReportEntry> ReportEntryReader::Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (line.substr(0, kStart.size()) == kStart) {
        if (inside_) {
            ++skipped_; // a block that never ended
        }
        // Unreadable blocks count here too, so an index is a place in the file: if the second of
        // three blocks is spoilt, the entries are numbered 1 and 3.
        ++starts_;
        inside_ = true;
        oversized_ = false;
        block_.clear();
        return std::nullopt;
    }
    if (!inside_) {
        if (line.substr(0, kEnd.size()) == kEnd) {
            ++skipped_; // an entry whose start line was edited away
        }
        return std::nullopt;
    }
    // Tested before the size limits, so a block of exactly kMaxBlockLines lines is still parsed.
    if (line.substr(0, kEnd.size()) == kEnd) {
        inside_ = false;
        std::optional<ReportEntry> entry;
        if (!oversized_) {
            entry = Entry(block_);
        }
        if (entry) {
            entry->index = starts_;
        }
        if (!entry) {
            ++skipped_;
        }
        block_.clear();
        return entry;
    }
    // The flag has to outlast the cleared block, whose size is 0 again; without it later lines
    // would be gathered as if the block were short. The block is then counted once, at its end
    // line.
    if (oversized_ || block_.size() == kMaxBlockLines || line.size() > kMaxLineBytes) {
        oversized_ = true;
        block_.clear();
        return std::nullopt;
    }
    block_.emplace_back(line);
    return std::nullopt;
}

// Leaving the block makes a second call harmless: it counts nothing more.
void ReportEntryReader::Finish() {
    if (inside_) {
        ++skipped_;
        inside_ = false;
        block_.clear();
    }
}

ReportContents ReadReport(std::string_view text) {
    ReportContents contents;
    ReportEntryReader reader;
    std::size_t at = 0;
    while (at < text.size()) {
        // A line ends at an LF, a CR LF or a lone CR (an old Mac editor's).
        const std::size_t end = text.find_first_of("\r\n", at);
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        // Takes CR LF as one end: in "a\r\nb" the CR is at 1, so the next line starts at 3, not at
        // the LF.
        if (end != std::string_view::npos && text[end] == '\r' && at < text.size() &&
            text[at] == '\n') {
            ++at;
        }
        if (auto entry = reader.Line(line)) {
            contents.entries.push_back(std::move(*entry));
        }
    }
    reader.Finish();
    contents.skipped = reader.Skipped();
    return contents;
}

// Entries are handed on while the file is being read, so a read error can still return nothing
// after onEntry has been called.
std::optional<int> ReadReportFile(const std::filesystem::path& path,
                                  const std::function<void(ReportEntry&&)>& onEntry,
                                  std::string* reason) {
    std::FILE* file = system::OpenFile(path, "rb");
    if (!file) {
        if (reason) {
            *reason = system::ErrorText(errno);
        }
        return std::nullopt;
    }
    ReportEntryReader reader;
    // A line is kept up to just past the longest a block may hold; the rest of a longer
    // one is passed over, so memory stays flat whatever the file holds.
    std::string line;
    bool cut = false;
    char buffer[1 << 16];
    std::size_t got = 0;
    const auto finishLine = [&] {
        if (auto entry = reader.Line(line)) {
            onEntry(std::move(*entry));
        }
        line.clear();
        cut = false;
    };
    bool afterCr = false; // an LF right after a CR ends no second line
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        std::string_view chunk(buffer, got);
        // The CR may have been the last byte of the previous chunk and its LF the first of this
        // one.
        if (afterCr && chunk.front() == '\n') {
            chunk.remove_prefix(1);
        }
        afterCr = false;
        while (!chunk.empty()) {
            const std::size_t end = chunk.find_first_of("\r\n");
            const std::string_view piece = chunk.substr(0, end);
            if (!cut) {
                // At most 4097 bytes are kept, one over the limit, so Line still sees a 5000-byte
                // line as too long. The line never grows past that, so the subtraction cannot
                // wrap.
                const std::size_t room = ReportEntryReader::kMaxLineBytes + 1 - line.size();
                line.append(piece.substr(0, room));
                cut = piece.size() > room;
            }
            // The unfinished line stays in place and the next chunk adds to it.
            if (end == std::string_view::npos) {
                break;
            }
            finishLine();
            const bool cr = chunk[end] == '\r';
            chunk.remove_prefix(end + 1);
            if (cr && !chunk.empty() && chunk.front() == '\n') {
                chunk.remove_prefix(1);
            }
            afterCr = cr && chunk.empty();
        }
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        if (reason) {
            *reason = system::ErrorText(error);
        }
        return std::nullopt;
    }
    // The last line may have no line end, and it can be the end marker of the last entry.
    if (!line.empty()) {
        finishLine();
    }
    reader.Finish();
    return reader.Skipped();
}

std::optional<ReportContents> ReadReportFile(const std::filesystem::path& path,
                                             std::string* reason) {
    ReportContents contents;
    const std::optional<int> skipped = ReadReportFile(
        path, [&contents](ReportEntry&& e) { contents.entries.push_back(std::move(e)); }, reason);
    // Entries gathered before a failed read are dropped, so a caller never takes part of a report
    // for the whole.
    if (!skipped) {
        return std::nullopt;
    }
    contents.skipped = *skipped;
    return contents;
}

} // namespace qlr
