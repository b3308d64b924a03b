/*
 * Installs an event filter on a window that turns Escape into a close and Enter into a click of
 * the focused button, and raises the parent's top-level window when a close arrives.
 */
#include "tool_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace qlr::qt_layer {
namespace {

class ToolWindowKeys final : public QObject {
public:
    explicit ToolWindowKeys(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                m_window->close();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                // The focused button may belong to another window, whose Enter must not be taken
                // here.
                if (button && m_window->isAncestorOf(button)) {
                    button->click();
                    return true;
                }
            }
        } else if (event->type() == QEvent::Close && m_window->parentWidget()) {
            // The parent may be a pane inside the main window, so its top-level widget is looked
            // up.
            QWidget* main = m_window->parentWidget()->window();
            main->raise();
            main->activateWindow();
        }
        // The close event goes on to the window too; only the handled keys stop here.
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void UseToolWindowKeys(QWidget* window) {
    // Key presses the focused child does not take come up to the window.
    window->installEventFilter(new ToolWindowKeys(window));
}

} // namespace qlr::qt_layer
