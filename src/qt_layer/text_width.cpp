/*
 * Sums cached per-character advances for Latin-1 lines and hands other lines whole to the font
 * metrics; a text of several lines takes the maximum of these results.
 */
#include "text_width.h"

#include <algorithm>

namespace qlr::qt_layer {

namespace {
constexpr qreal kNotMeasured = -1;
} // namespace

TextWidths::TextWidths(const QFont& font) : metrics_(font) {
    advances_.fill(kNotMeasured);
}

qreal TextWidths::Line(QStringView line) {
    const bool latin1 =
        std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x100; });
    if (!latin1) {
        return metrics_.horizontalAdvance(line.toString());
    }
    qreal width = 0;
    for (const QChar c : line) {
        // The index stays within the 256 entries because the check above has already sent lines
        // with a code of 0x100 or more elsewhere.
        qreal& advance = advances_[c.unicode()];
        if (advance == kNotMeasured) {
            advance = metrics_.horizontalAdvance(c);
        }
        width += advance;
    }
    return width;
}

qreal TextWidths::Widest(QStringView text) {
    qreal widest = 0;
    for (const QStringView line : text.tokenize(u'\n')) {
        widest = std::max(widest, Line(line));
    }
    return widest;
}

} // namespace qlr::qt_layer
