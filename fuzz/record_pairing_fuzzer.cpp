// The record read along the report after writers were killed at any byte: each writer
// ends a torn tail, writes its record line, then its entry, and takes the index the
// report's readers count. Whatever the kills, every entry that reads whole finds its own
// line (none of a test that never reached the report, none of another test).

#include "record/recorded_test.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Entry {
    int index = 0;
    std::string utc;
};

[[noreturn]] void Fail(const char* what, const Entry& e) {
    std::fprintf(stderr, "entry %d (%s): %s\n", e.index, e.utc.c_str(), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A test's entry: its "Start of Test " line counts once 14 bytes stand; it reads whole
    // at kEntryBytes.
    constexpr std::size_t kStartBytes = 14;
    constexpr std::size_t kEntryBytes = 400;
    std::string record;
    std::vector<Entry> whole; // the entries that read whole, in report order
    int counted = 0;          // "Start of Test " lines in the report
    for (std::size_t i = 0; i < size && i < 48; ++i) {
        const Entry e{counted + 1, "UTC:" + std::to_string(i)};
        const std::string line = "{\"kind\":\"test\",\"utc\":\"" + e.utc +
                                 "\",\"entry\":" + std::to_string(e.index) +
                                 ",\"report_size\":0}\n";
        // Odd bytes: a writer killed after cut bytes of its record line and entry.
        const std::size_t cut = data[i] % 2 ? (data[i] / 2) * 4 : line.size() + kEntryBytes;
        if (!record.empty() && record.back() != '\n') {
            record += '\n';
        }
        record += line.substr(0, cut);
        if (cut <= line.size()) {
            continue;
        }
        const std::size_t entryBytes = cut - line.size();
        counted += entryBytes >= kStartBytes ? 1 : 0;
        if (entryBytes >= kEntryBytes) {
            whole.push_back(e);
        }
    }
    qlr::record::RecordAlongReport along(fmemopen(record.data(), record.size(), "rb"));
    for (const Entry& e : whole) {
        const auto found = along.For(e.index, e.utc);
        if (!found) {
            Fail(along.Miss().c_str(), e);
        }
        if (found->utc != e.utc || found->entry != e.index) {
            Fail("paired with another test's line", e);
        }
    }
    return 0;
}
