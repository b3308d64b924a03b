/*
 * Drops key presses that would type a printable character other than 0 to 9, before the watched
 * edit sees them.
 */
#include "digits_only.h"

#include <QKeyEvent>

namespace qlr::qt_layer {

bool DigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        bool refused = false;
        for (const QChar c : text) {
            // Control characters (Backspace, Enter, ...) keep their meaning.
            if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
                refused = true;
            }
        }
        // Keys held with Ctrl or Alt pass, so shortcuts still work. Text arriving without a key
        // press, such as a menu paste, is not checked.
        if (refused && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qlr::qt_layer
