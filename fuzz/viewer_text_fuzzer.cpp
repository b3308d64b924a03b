// The viewer's text of any file: bounded, and made only of the file's own pieces.

#include "flux/viewer_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string text = qlr::NoaaViewerText(file);
    // 19 pieces of at most 100 characters, each LF written as CR LF.
    std::string undone;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // the CR that stands for the file's LF
        }
        undone += text[i];
    }
    if (text.size() > 19 * 101 || file.substr(0, undone.size()) != undone) {
        std::fprintf(stderr, "the viewer text is not the beginning of the file\n");
        std::abort();
    }
    return 0;
}
