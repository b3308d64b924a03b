#pragma once

// An edit field in colours of the program's choosing. Until a background colour is
// first set it keeps the default edit colours; from then on it always shows its own
// background and text colours, read-only or not.

#include <QLineEdit>
#include <cstdint>
#include <optional>

namespace qlr {

class CShadedEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    void SetBackgroundColor(std::uint32_t rgb);
    void SetTextColor(std::uint32_t rgb);

    std::optional<std::uint32_t> BackgroundColor() const { return m_background; }
    std::uint32_t TextColor() const { return m_textColor; }

private:
    void ApplyColours();

    std::uint32_t m_textColor = 0x000000;
    std::optional<std::uint32_t> m_background; // none: the default colours apply
};

} // namespace qlr
