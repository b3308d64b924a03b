/*
 * Hands a report file to the program named in the settings, else to Notepad on Windows or the
 * desktop's default application elsewhere, and returns without waiting for it to close.
 */
#include "editor_launcher.h"

#include "settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qlr::platform {

void QtEditorLauncher::Open(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString editor = settings::ReportEditor();
    if (!editor.isEmpty()) {
        QProcess::startDetached(editor, {path});
        return;
    }
#if defined(Q_OS_WIN)
    QProcess::startDetached(QStringLiteral("notepad.exe"), {path});
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path)); // xdg-open on Linux desktops
#endif
}

} // namespace qlr::platform
