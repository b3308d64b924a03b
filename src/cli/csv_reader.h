#pragma once

// A streaming reader of RFC 4180 CSV: quoted fields with commas, doubled quotes and line
// breaks inside them, CRLF, LF or a lone CR as line ends (as Python's csv module takes
// them), a UTF-8 byte order mark at the start. One record at a time, and a record has a
// bound, so memory stays flat whatever the input.
//
// Our own rather than a library: Debian's C CSV library reports neither line numbers nor
// an unterminated quote for the record that opened it, and campaign errors must name both.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qlr::cli {

class CsvReader {
public:
    // The most a record may hold: its bytes (a separator counts as one) and its fields.
    static constexpr std::size_t kMaxRecordBytes = 1024 * 1024;
    static constexpr std::size_t kMaxFields = 1024;

    // Smaller bounds than these serve the fuzz target, which compares the reader with a
    // plain one on records past them.
    struct Bounds {
        std::size_t recordBytes = kMaxRecordBytes;
        std::size_t fields = kMaxFields; // at most kMaxFields
    };
    explicit CsvReader(std::FILE* input) : CsvReader(input, Bounds{}) {}
    CsvReader(std::FILE* input, Bounds bounds);

    // The next record's fields. false at the end of the input. A malformed record (an
    // unterminated quote, text after a closing quote, a record over the bounds) gives true
    // with error set and is passed over whole; reading goes on with the next record. Blank
    // lines are skipped. The fields stay valid until the next call (a record the buffer
    // holds whole is not copied).
    bool Next(std::vector<std::string_view>& fields, std::string& error);
    // The line the last record started on, from 1.
    std::size_t Line() const { return recordLine_; }
    // Whether reading the input failed (as opposed to ending); errno tells why.
    bool Failed() const { return failed_; }
    // Whether input is at hand already: when not, the next record may wait for it.
    bool HasBuffered() const { return at_ < size_; }

private:
    // The next record, character by character, into pieces_.
    bool NextRecord(std::size_t& count, std::string& error);
    // A record without quotes that the buffer holds whole, cut at its commas at once; false
    // (nothing taken) for any other.
    bool WholeRecord(std::vector<std::string_view>& fields);
    int Get();
    int Peek();
    // At least n bytes ahead in the buffer unless the input ends first (n is small).
    void Fill(std::size_t n);
    // Passes over the rest of a record by the reader's own rules: quoted fields included,
    // and after text that follows a closing quote, the rest of its line.
    // Where the passing over starts: a quote opens a quoted field only at a field's start.
    enum class SkipFrom { kFieldStart, kUnquoted, kQuoted };
    void SkipRecord(SkipFrom from);
    void SkipRestOfLine();

    std::FILE* input_;
    Bounds bounds_;
    bool failed_ = false;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    bool started_ = false;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
    bool skipPending_ = false; // the last record was over the bounds
    SkipFrom skipFrom_ = SkipFrom::kFieldStart;
    std::vector<std::string> pieces_; // a record read character by character
};

} // namespace qlr::cli
