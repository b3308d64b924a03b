/*
 * Writes a small shell script, names it as the report editor in the settings, opens a path through
 * the launcher and compares what the script recorded with that path. The setting has to be stored
 * before Open. The script runs as a separate process, so its record is awaited.
 */
#include "qt_layer/editor_launcher.h"
#include "qt_layer/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qlr::qt_layer {
namespace {

// The editor setting names a real program (a script standing in for the editor) that
// records what it was given.
TEST(QtEditorLauncher, StartsTheConfiguredEditorWithTheFileAsOneArgument) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("quillary-tests"));
    const QString script = dir.filePath("editor.sh");
    const QString record = dir.filePath("args.txt");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes the argument count, then each argument on its own line. The record gets its final
        // name only once complete, so the polling loop below cannot read half of it.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.toLocal8Bit() +
                   ".part\" && mv \"" + record.toLocal8Bit() + ".part\" \"" + record.toLocal8Bit() +
                   "\"\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSettings().setValue(settings::kReportEditorKey, script);

    QtEditorLauncher launcher;
    // Were this name passed through a shell, its spaces, semicolon and $( ) would change the
    // recorded count or text.
    launcher.Open(dir.filePath("a report; with $(blanks).qrp"));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(record) && waited.elapsed() < 10000) {
        QTest::qWait(20);
    }
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << "the editor did not run";
    EXPECT_EQ(args.readAll(),
              "1\n" + dir.filePath("a report; with $(blanks).qrp").toLocal8Bit() + "\n");
    QSettings().remove(settings::kReportEditorKey);
}

} // namespace
} // namespace qlr::qt_layer
