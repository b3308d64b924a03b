#pragma once

// Builds a dialog template's controls as Qt widgets on a host widget, maps dialog units
// to pixels from the host font, and finds controls by their numbers.

#include "dialog_template.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <span>
#include <utility>

class QButtonGroup;
class QWidget;

namespace qlr::qt_layer {

class TextWidths;

// One horizontal dialog unit is a quarter of the font's average character width, one
// vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // Measured with widths of the same font, which keep what they measured.
    DialogUnits(TextWidths& widths, const QFont& font);
    QRect ToPixels(int x, int y, int width, int height) const;
    QSize ToPixels(int width, int height) const;
    double BaseX() const { return baseX_; }
    double BaseY() const { return baseY_; }

private:
    double baseX_;
    double baseY_;
};

class Dialog {
public:
    // Makes the widget of a control flagged kCustom; nullptr falls back to the default.
    using Factory = std::function<QWidget*(const ControlSpec&, QWidget* parent)>;

    // Creates every control of the template as a child of host, in template order.
    void Build(QWidget* host, const DialogTemplate& dialogTemplate, const Factory& custom = {});

    QWidget* Control(int id) const;
    template <class T> T* Get(int id) const { return dynamic_cast<T*>(Control(id)); }
    // The radio group that begins with the button firstId; buttons carry their index.
    QButtonGroup* RadioGroup(int firstId) const;
    QSize PixelSize() const { return pixelSize_; }

    // Names for assistive technology where no caption gives one (edits are named after
    // the label beside them). A spin takes its buddy's name followed by " spin".
    void SetAccessibleNames(std::span<const std::pair<int, const char*>> names);

    // Object name of a numbered control ("control_1010").
    static QString ObjectName(int id);

private:
    std::map<int, QWidget*> controls_;
    std::map<int, QButtonGroup*> radioGroups_;
    QSize pixelSize_;
};

} // namespace qlr::qt_layer
