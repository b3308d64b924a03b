#pragma once

// Opens a report in a text editor, as a separate program the user closes when done.

#include <QString>
#include <QStringList>

namespace qlr::qt_layer {

// The beginning of the message when no editor could be started; the editor tried, " on "
// and the file follow.
inline constexpr char kEditorNotStarted[] = "Could not start the editor ";

class EditorLauncher {
public:
    struct Started {
        bool ok = true;
        QString editor; // the program tried, as the message names it
    };
    virtual ~EditorLauncher() = default;
    // Starts the editor on the file, without waiting for it.
    virtual Started Open(const QString& file) = 0;
};

// The program named by the setting report/editor, given the file as its one argument
// (no shell involved); else the desktop's default application for the file.
class QtEditorLauncher final : public EditorLauncher {
public:
    Started Open(const QString& file) override;
};

// Test double: records the files it was asked to open.
class RecordingEditorLauncher final : public EditorLauncher {
public:
    QStringList opened;
    bool starts = true; // false: as if the editor could not be started
    Started Open(const QString& file) override {
        opened << file;
        return {starts, QStringLiteral("test-editor")};
    }
};

} // namespace qlr::qt_layer
