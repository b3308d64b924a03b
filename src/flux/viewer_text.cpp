/*
 * Cuts the start of a file into a limited number of pieces and joins them again with CR LF line
 * ends. A line of 250 characters and its LF uses three pieces (100, 100 and 51), and only the last
 * adds a line break.
 */
#include "viewer_text.h"

#include <algorithm>

namespace qlr {

std::string NoaaViewerText(std::string_view file) {
    constexpr int kPieces = 19;
    constexpr std::size_t kPieceLength = 100;
    std::string result;
    std::size_t position = 0;
    for (int piece = 0; piece < kPieces && position < file.size(); ++piece) {
        const std::size_t lf = file.find('\n', position);
        // The LF counts towards the piece's length, so a line of exactly 100 characters leaves its
        // LF to a piece of its own.
        const std::size_t untilLf =
            lf == std::string_view::npos ? file.size() - position : lf - position + 1;
        const std::size_t length = std::min(untilLf, kPieceLength);
        std::string_view text = file.substr(position, length);
        position += length;
        if (!text.empty() && text.back() == '\n') {
            text.remove_suffix(1);
            result.append(text);
            result.append("\r\n");
        } else {
            result.append(text);
        }
    }
    return result;
}

} // namespace qlr
