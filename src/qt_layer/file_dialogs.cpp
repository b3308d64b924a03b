/*
 * Shows Qt's own file choosers over the parent window and waits for the user's choice.
 */
#include "file_dialogs.h"

#include <QFileDialog>

namespace qlr::qt_layer {

std::optional<QString> QtFileDialogService::GetOpenFileName(const QString& caption,
                                                            const QString& folder,
                                                            const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent_, caption, folder, filter);
    // Qt returns an empty path on cancel; it becomes nullopt, so callers never have to test for an
    // empty name.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// Here the second argument is the proposed file, not just a folder to start in.
std::optional<QString> QtFileDialogService::GetSaveFileName(const QString& caption,
                                                            const QString& file,
                                                            const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent_, caption, file, filter);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace qlr::qt_layer
