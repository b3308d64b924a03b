/*
 * Hands a report to the configured editor, or else to the platform's default, and returns at once
 * with the name of what it tried.
 */
#include "editor_launcher.h"

#include "settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qlr::qt_layer {

EditorLauncher::Started QtEditorLauncher::Open(const QString& file) {
    // Made absolute first, since a relative path would not give a complete file URL for the
    // desktop.
    const QString path = QFileInfo(file).absoluteFilePath();
    const QString editor = settings::ReportEditor();
    if (!editor.isEmpty()) {
        return {QProcess::startDetached(editor, {path}), editor};
    }
#if defined(Q_OS_WIN)
    const QString notepad = QStringLiteral("notepad.exe");
    return {QProcess::startDetached(notepad, {path}), notepad};
#else
    // xdg-open on Linux desktops
    return {QDesktopServices::openUrl(QUrl::fromLocalFile(path)),
            QStringLiteral("the desktop's default application")};
#endif
}

} // namespace qlr::qt_layer
