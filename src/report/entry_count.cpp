#include "entry_count.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace qlr {
namespace {

// An entry starts where the readers see one: a line (after an LF or a CR) that starts with
// this. Counted the same way here, an entry's index is the one the readers give it.
constexpr std::string_view kStart = "Start of Test ";

bool LineStartsAt(std::string_view text, std::size_t at) {
    return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
}

} // namespace

// Entries from offset (a line's start) on, read a block at a time: a report of 10^5
// entries is 50 MB.
int CountEntriesFrom(const std::filesystem::path& path, long long offset) {
    constexpr long long kBlock = 1 << 20;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const long long end = in ? static_cast<long long>(in.tellg()) : -1;
    if (end <= offset) {
        return 0; // a campaign's next group: nobody else wrote meanwhile
    }
    in.seekg(offset);
    const auto size = static_cast<std::size_t>(std::min<long long>(end - offset, kBlock));
    int count = 0;
    // Each block's text follows the byte before it: a line end before the offset (a line
    // starts there), then the end of the block before, where a match may have begun.
    std::vector<char> block(size + kStart.size());
    block[0] = '\n';
    std::size_t kept = 1;
    while (in) {
        in.read(block.data() + kept, static_cast<std::streamsize>(size));
        const auto read = static_cast<std::size_t>(in.gcount());
        if (read == 0) {
            break;
        }
        const std::string_view text(block.data(), kept + read);
        for (std::size_t at = text.find(kStart, 1); at != std::string_view::npos;
             at = text.find(kStart, at + 1)) {
            count += LineStartsAt(text, at) ? 1 : 0;
        }
        kept = std::min(text.size(), kStart.size());
        std::memmove(block.data(), text.data() + text.size() - kept, kept);
    }
    return count;
}

// The entries in bytes written after a line end.
int EntriesIn(std::string_view bytes) {
    int count = 0;
    for (std::size_t at = bytes.find(kStart); at != std::string_view::npos;
         at = bytes.find(kStart, at + 1)) {
        count += LineStartsAt(bytes, at) ? 1 : 0;
    }
    return count;
}

} // namespace qlr
