#pragma once

// Opens a report in a text editor, as a separate program the user closes when done.

#include <QString>
#include <QStringList>

namespace qlr::platform {

class EditorLauncher {
public:
    virtual ~EditorLauncher() = default;
    // Starts the editor on the file, without waiting for it.
    virtual void Open(const QString& file) = 0;
};

// The program named by the setting report/editor, given the file as its one argument
// (no shell involved); else the desktop's default application for the file.
class QtEditorLauncher final : public EditorLauncher {
public:
    void Open(const QString& file) override;
};

// Test double: records the files it was asked to open.
class RecordingEditorLauncher final : public EditorLauncher {
public:
    QStringList opened;
    void Open(const QString& file) override { opened << file; }
};

} // namespace qlr::platform
