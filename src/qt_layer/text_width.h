#pragma once

// Widths of the short plain captions of forms and panes, measured without shaping them.
// Shaping a text costs as much as building several controls, and the start of the
// program measures every caption of the form.

#include <QFontMetricsF>
#include <QStringView>
#include <array>

namespace qlr::qt_layer {

class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    // One line: the sum of its characters' advances, as the desktop platform measures
    // dialog text (no kerning, so never narrower than the shaped line). Text outside
    // Latin-1 is shaped, since its characters may join or combine.
    qreal Line(QStringView line);
    // The widest of a text's lines.
    qreal Widest(QStringView text);

private:
    QFontMetricsF metrics_;
    // Each character measured once: the font engine loads the glyph on every measure.
    std::array<qreal, 256> advances_;
};

} // namespace qlr::qt_layer
