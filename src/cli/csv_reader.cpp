#include "csv_reader.h"

#include "system/system.h"

namespace qlr::cli {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kEnd = -1;

} // namespace

CsvReader::CsvReader(std::FILE* input) : input_(input), buffer_(kBufferSize) {}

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
    if (c != kEnd) {
        ++at_;
        if (c == '\n') {
            ++line_;
        }
    }
    return c;
}

void CsvReader::SkipRestOfLine() {
    for (int c = Get(); c != kEnd && c != '\n'; c = Get()) {
    }
}

bool CsvReader::Next(std::vector<std::string>& fields, std::string& error) {
    fields.clear();
    error.clear();
    if (!started_) {
        started_ = true;
        // A UTF-8 byte order mark belongs to no field.
        if (Peek() == 0xEF) {
            const std::size_t keep = at_;
            if (size_ - at_ >= 3 && static_cast<unsigned char>(buffer_[at_ + 1]) == 0xBB &&
                static_cast<unsigned char>(buffer_[at_ + 2]) == 0xBF) {
                at_ += 3;
            } else {
                at_ = keep;
            }
        }
    }
    // Blank lines carry no record.
    while (true) {
        const int c = Peek();
        if (c == kEnd) {
            return false;
        }
        if (c == '\n') {
            Get();
        } else if (c == '\r') {
            Get();
            if (Peek() != '\n') {
                break; // a lone CR starts a field
            }
        } else {
            break;
        }
    }
    recordLine_ = line_;
    std::string field;
    while (true) {
        int c = Get();
        if (c == '"') {
            // Quoted: up to the closing quote; a doubled quote stands for one.
            const std::size_t opened = line_;
            while (true) {
                c = Get();
                if (c == kEnd) {
                    error = "line " + std::to_string(opened) + ": unterminated quote";
                    fields.push_back(std::move(field));
                    return true;
                }
                if (c == '"') {
                    if (Peek() == '"') {
                        Get();
                        field += '"';
                        continue;
                    }
                    break;
                }
                field += static_cast<char>(c);
            }
            c = Get();
            if (c == '\r' && Peek() == '\n') {
                c = Get();
            }
            if (c != ',' && c != '\n' && c != kEnd) {
                error = "line " + std::to_string(line_) + ": text after a closing quote";
                if (c != '\n') {
                    SkipRestOfLine();
                }
                fields.push_back(std::move(field));
                return true;
            }
        } else {
            // Unquoted: up to the next comma or line end; a quote here is text.
            while (c != ',' && c != '\n' && c != kEnd) {
                if (c == '\r' && Peek() == '\n') {
                    c = Get();
                    break;
                }
                field += static_cast<char>(c);
                c = Get();
            }
        }
        fields.push_back(std::move(field));
        field.clear();
        if (c != ',') {
            return true; // line end or end of input
        }
    }
}

} // namespace qlr::cli
