#pragma once

// A streaming reader of RFC 4180 CSV: quoted fields with commas, doubled quotes and line
// breaks inside them, CRLF or LF line ends, a UTF-8 byte order mark at the start. One
// record at a time, so memory stays flat whatever the input's size.
//
// Our own rather than a library: Debian's C CSV library reports neither line numbers nor
// an unterminated quote for the record that opened it, and campaign errors must name both.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace qlr::cli {

class CsvReader {
public:
    explicit CsvReader(std::FILE* input);

    // The next record's fields. false at the end of the input. A malformed record (an
    // unterminated quote, text after a closing quote) gives true with error set; reading
    // goes on with the next line. Blank lines are skipped.
    bool Next(std::vector<std::string>& fields, std::string& error);
    // The line the last record started on, from 1.
    std::size_t Line() const { return recordLine_; }
    // Whether reading the input failed (as opposed to ending); errno tells why.
    bool Failed() const { return failed_; }

private:
    int Get();
    int Peek();
    void SkipRestOfLine();

    std::FILE* input_;
    bool failed_ = false;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    bool started_ = false;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
};

} // namespace qlr::cli
