// The campaign's CSV reader against a plain reader of the same rules without bounds, with
// small bounds so that records past them are common: every record within them reads the
// same, one past them (or malformed) is an error, and the records after it are the same
// records, none lost or glued (a skip that takes a quote for an opening one loses rows).

#include "cli/csv_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Record {
    bool error = false;
    std::vector<std::string> fields;
    // Past the byte bound: a field's character that brings the record's text and separators
    // so far above it (separators alone take no room).
    std::size_t bytes = 0;
    bool overBytes = false;
};

// RFC 4180 as the reader takes it: a quote opens a field only at its start, text after a
// closing quote spoils the record and the rest of its line, an unterminated quote the rest
// of the input; LF, CR LF or a lone CR end a line; blank lines hold no record.
std::vector<Record> Plain(std::string_view s, std::size_t byteBound) {
    std::vector<Record> records;
    std::size_t i = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const std::size_t n = s.size();
    const auto lineEnd = [&](std::size_t j) -> std::size_t {
        if (j < n && s[j] == '\n') {
            return 1;
        }
        if (j < n && s[j] == '\r') {
            return j + 1 < n && s[j + 1] == '\n' ? 2 : 1;
        }
        return 0;
    };
    while (i < n) {
        if (s[i] == '\n' || s[i] == '\r') {
            ++i;
            continue;
        }
        Record r;
        while (true) {
            std::string f;
            bool more = false;
            if (i < n && s[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (s[i] == '"') {
                        if (i + 1 < n && s[i + 1] == '"') {
                            f += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    f += s[i++];
                }
                if (!closed) {
                    r.error = true;
                    records.push_back(r);
                    return records;
                }
                if (i < n && s[i] == ',') {
                    ++i;
                    more = true;
                } else if (i < n && !lineEnd(i)) {
                    r.error = true;
                    while (i < n && !lineEnd(i)) {
                        ++i;
                    }
                    i += lineEnd(i);
                } else {
                    i += lineEnd(i);
                }
            } else {
                while (i < n && s[i] != ',' && !lineEnd(i)) {
                    f += s[i++];
                }
                if (i < n && s[i] == ',') {
                    ++i;
                    more = true;
                } else {
                    i += lineEnd(i);
                }
            }
            r.bytes += f.size() + (r.fields.empty() ? 0 : 1);
            r.overBytes = r.overBytes || (!f.empty() && r.bytes > byteBound);
            r.fields.push_back(std::move(f));
            if (r.error || !more) {
                break;
            }
        }
        records.push_back(std::move(r));
    }
    return records;
}

[[noreturn]] void Fail(const char* what, std::size_t record) {
    std::fprintf(stderr, "record %zu: %s\n", record, what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the bounds.
    const qlr::cli::CsvReader::Bounds bounds{1 + data[0] % 64u, 1 + data[1] % 8u};
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::vector<Record> expected = Plain(text, bounds.recordBytes);
    // The reader reads the descriptor under the stream: a file in memory has one.
    const int fd = memfd_create("csv", 0);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    std::FILE* input = fdopen(fd, "rb");
    if (!input) {
        std::abort();
    }
    qlr::cli::CsvReader reader(input, bounds);
    std::vector<std::string_view> fields;
    std::string error;
    std::size_t k = 0;
    for (; reader.Next(fields, error); ++k) {
        if (k == expected.size()) {
            Fail("a record the plain reader does not see", k);
        }
        const Record& r = expected[k];
        const bool over = r.fields.size() > bounds.fields || r.overBytes;
        if (r.error || over) {
            if (error.empty()) {
                Fail("read, where it is malformed or past the bounds", k);
            }
            continue;
        }
        if (!error.empty()) {
            Fail("an error, where the record is fine", k);
        }
        if (fields.size() != r.fields.size()) {
            Fail("another number of fields", k);
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (fields[f] != r.fields[f]) {
                Fail("another field", k);
            }
        }
    }
    std::fclose(input);
    if (k != expected.size()) {
        Fail("records lost", k);
    }
    return 0;
}
