#include "shaded_edit.h"

#include <QPalette>

namespace qlr {

void CShadedEdit::SetBackgroundColor(std::uint32_t rgb) {
    m_background = rgb;
    ApplyColours();
}

void CShadedEdit::SetTextColor(std::uint32_t rgb) {
    m_textColor = rgb;
    ApplyColours();
}

void CShadedEdit::ApplyColours() {
    if (!m_background) {
        return; // unshaded: the default edit colours, text colour included
    }
    // One palette, replaced in place: the same two brushes for every state, so that a
    // read-only or inactive field keeps the colours the program gave it.
    QPalette shaded = palette();
    const QColor background = QColor::fromRgb(static_cast<QRgb>(*m_background));
    const QColor text = QColor::fromRgb(static_cast<QRgb>(m_textColor));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        shaded.setColor(group, QPalette::Base, background);
        shaded.setColor(group, QPalette::Text, text);
    }
    setPalette(shaded);
    update();
}

} // namespace qlr
