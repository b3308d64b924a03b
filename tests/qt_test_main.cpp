// Runs GoogleTest inside a QApplication on the offscreen platform: real widgets, no
// display needed.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication takes the locale from the environment: keep the system's messages
    // (strerror) in English for the tests that compare them.
    setenv("LC_ALL", "C.UTF-8", 1);
    // A private runtime folder, as Qt wants one, without touching the user's.
    const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/qlr-test-runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    // A home and settings of its own for each test process: ctest runs tests side by side,
    // and two that store the same setting must not see each other's.
    const QTemporaryDir home;
    setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    setenv("XDG_CONFIG_HOME",
           QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
