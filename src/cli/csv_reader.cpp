#include "csv_reader.h"

#include "system/system.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qlr::cli {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kEnd = -1;

// What a character is to a record without quotes, by table: one look per character.
enum class CharKind : unsigned char { kPlain, kComma, kStop };
constexpr auto kCharKinds = [] {
    std::array<CharKind, 256> kinds{};
    kinds[','] = CharKind::kComma;
    kinds['\n'] = CharKind::kStop;
    kinds['\r'] = CharKind::kStop;
    kinds['"'] = CharKind::kStop;
    return kinds;
}();

} // namespace

CsvReader::CsvReader(std::FILE* input, Bounds bounds)
    : input_(input), bounds_{bounds.recordBytes, std::min(bounds.fields, kMaxFields)},
      buffer_(kBufferSize) {}

void CsvReader::Fill(std::size_t n) {
    if (at_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + at_, size_ - at_);
        size_ -= at_;
        at_ = 0;
    }
    while (size_ < n) {
        const long got = system::ReadSome(input_, buffer_.data() + size_, buffer_.size() - size_);
        if (got < 0) {
            failed_ = true;
        }
        if (got <= 0) {
            return;
        }
        size_ += static_cast<std::size_t>(got);
    }
}

int CsvReader::Peek() {
    if (at_ == size_) {
        // What is there now, not a full buffer: rows piped in one by one are computed as
        // they come. An interrupted read ends the input; the caller knows why.
        const long got = system::ReadSome(input_, buffer_.data(), buffer_.size());
        at_ = 0;
        size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got < 0) {
            failed_ = true;
        }
        if (size_ == 0) {
            return kEnd;
        }
    }
    return static_cast<unsigned char>(buffer_[at_]);
}

int CsvReader::Get() {
    const int c = Peek();
    if (c == kEnd) {
        return c;
    }
    ++at_;
    // A line ends at an LF, or at a CR that no LF follows.
    if (c == '\n' || (c == '\r' && Peek() != '\n')) {
        ++line_;
    }
    return c;
}

void CsvReader::SkipRecord(SkipFrom from) {
    bool quoted = from == SkipFrom::kQuoted;
    bool fieldStart = from == SkipFrom::kFieldStart;
    while (true) {
        const int c = Get();
        if (c == kEnd) {
            return;
        }
        if (quoted) {
            if (c == '"') {
                if (Peek() == '"') {
                    Get(); // a doubled quote stands for one
                    continue;
                }
                quoted = false;
                // Text after a closing quote: the reader passes over the rest of the line.
                const int next = Peek();
                if (next != ',' && next != '\n' && next != '\r' && next != kEnd) {
                    SkipRestOfLine();
                    return;
                }
            }
            continue;
        }
        if (c == '"' && fieldStart) {
            quoted = true;
        } else if (c == '\n' || (c == '\r' && Peek() != '\n')) {
            return;
        }
        // Elsewhere a quote is text (RFC 4180), as the reader takes it.
        fieldStart = c == ',';
    }
}

void CsvReader::SkipRestOfLine() {
    for (int c = Get(); c != kEnd && c != '\n' && !(c == '\r' && Peek() != '\n'); c = Get()) {
    }
}

bool CsvReader::Next(std::vector<std::string_view>& fields, std::string& error) {
    fields.clear();
    error.clear();
    if (!started_) {
        started_ = true;
        // A UTF-8 byte order mark belongs to no field, even when a pipe delivers it in
        // pieces.
        Fill(3);
        if (size_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) {
            at_ = 3;
        }
    }
    if (skipPending_) {
        skipPending_ = false;
        SkipRecord(skipFrom_);
    }
    // Blank lines carry no record.
    while (true) {
        const int c = Peek();
        if (c == kEnd) {
            return false;
        }
        if (c != '\n' && c != '\r') {
            break;
        }
        Get();
    }
    recordLine_ = line_;
    if (WholeRecord(fields)) {
        return true;
    }
    // The strings of the last record are written over, so that their memory is reused.
    std::size_t count = 0;
    const bool got = NextRecord(count, error);
    fields.assign(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(count));
    return got;
}

bool CsvReader::WholeRecord(std::vector<std::string_view>& fields) {
    const char* const begin = buffer_.data() + at_;
    const char* const end =
        buffer_.data() + std::min(size_, at_ + bounds_.recordBytes + 1); // past that: too long
    // One pass that notes the commas up to the line end. A quote, a record the buffer does
    // not hold whole, a CR whose LF may come with the next read, a record over the bounds:
    // read character by character.
    const char* commas[kMaxFields];
    std::size_t cuts = 0;
    const char* stop = begin;
    for (; stop != end; ++stop) {
        const CharKind kind = kCharKinds[static_cast<unsigned char>(*stop)];
        if (kind == CharKind::kPlain) {
            continue;
        }
        if (kind != CharKind::kComma) {
            break;
        }
        if (cuts + 1 == bounds_.fields) {
            return false;
        }
        commas[cuts++] = stop;
    }
    if (stop == end || *stop == '"' || (*stop == '\r' && stop + 1 == buffer_.data() + size_)) {
        return false;
    }
    commas[cuts] = stop;
    const char* cell = begin;
    for (std::size_t i = 0; i <= cuts; ++i) {
        fields.emplace_back(cell, static_cast<std::size_t>(commas[i] - cell));
        cell = commas[i] + 1;
    }
    at_ = static_cast<std::size_t>(stop - buffer_.data()) +
          (*stop == '\r' && stop[1] == '\n' ? 2 : 1);
    ++line_;
    return true;
}

bool CsvReader::NextRecord(std::size_t& count, std::string& error) {
    std::vector<std::string>& fields = pieces_;
    std::size_t bytes = 0;
    const auto overLimit = [&](SkipFrom from) {
        error = "line " + std::to_string(recordLine_) + ": a record of more than " +
                (count >= bounds_.fields ? std::to_string(bounds_.fields) + " fields"
                 : bounds_.recordBytes == kMaxRecordBytes
                     ? std::string("1 MiB")
                     : std::to_string(bounds_.recordBytes) + " bytes");
        // The rest of the record is passed over when the next one is asked for: a caller
        // that stops here (a header) never waits for the end of an endless line.
        skipPending_ = true;
        skipFrom_ = from;
        count = 0;
        return true;
    };
    while (true) {
        if (count >= bounds_.fields) {
            return overLimit(SkipFrom::kFieldStart);
        }
        if (count == fields.size()) {
            fields.emplace_back();
        }
        std::string& field = fields[count++];
        field.clear();
        int c = Get();
        if (c == '"') {
            // Quoted: up to the closing quote; a doubled quote stands for one.
            const std::size_t opened = line_;
            while (true) {
                c = Get();
                if (c == kEnd) {
                    error = "line " + std::to_string(opened) + ": unterminated quote";
                    return true;
                }
                if (c == '"') {
                    if (Peek() != '"') {
                        break;
                    }
                    Get(); // a doubled quote stands for one: counted as that one below
                }
                if (++bytes > bounds_.recordBytes) {
                    return overLimit(SkipFrom::kQuoted);
                }
                field += static_cast<char>(c);
            }
            c = Get();
            if (c == '\r' && Peek() == '\n') {
                c = Get();
            }
            if (c != ',' && c != '\n' && c != '\r' && c != kEnd) {
                error = "line " + std::to_string(line_) + ": text after a closing quote";
                SkipRestOfLine();
                return true;
            }
        } else {
            // Unquoted: up to the next comma or line end; a quote here is text.
            while (c != ',' && c != '\n' && c != kEnd) {
                if (c == '\r') {
                    if (Peek() == '\n') {
                        c = Get();
                    }
                    break;
                }
                if (++bytes > bounds_.recordBytes) {
                    return overLimit(SkipFrom::kUnquoted);
                }
                field += static_cast<char>(c);
                // The plain text after it, as far as the buffer holds it, in one piece: it
                // has no line end to count.
                const char* from = buffer_.data() + at_;
                const char* to =
                    buffer_.data() + std::min(size_, at_ + bounds_.recordBytes - bytes);
                const char* stop = std::find_if(
                    from, to, [](char x) { return x == ',' || x == '\n' || x == '\r'; });
                field.append(from, stop);
                at_ += static_cast<std::size_t>(stop - from);
                bytes += static_cast<std::size_t>(stop - from);
                c = Get();
            }
        }
        if (c != ',') {
            return true; // line end or end of input
        }
        ++bytes; // the separator
    }
}

} // namespace qlr::cli
