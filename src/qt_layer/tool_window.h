#pragma once

// Keys of the program's non-modal windows (details, charts), as users of a desktop expect
// of a small window: Escape closes it, Enter presses the focused button, and closing it
// hands the keyboard back to the main window.

class QWidget;

namespace qlr::qt_layer {

void UseToolWindowKeys(QWidget* window);

} // namespace qlr::qt_layer
