// quillary: the desktop program.

#include "platform/editor_launcher.h"
#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "platform/qt_downloader.h"
#include "qlr_app.h"
#include "report/clock.h"
#include "version.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", QLR_PRODUCT_NAME, QLR_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QLR_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillary.png")));
    // Lets the desktop match the window to its desktop entry (and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillary.Quillary"));

    qlr::platform::QtMessageBoxService messages;
    qlr::platform::QtFileDialogService files;
    qlr::SystemClock clock;
    qlr::platform::QtDownloader downloader;
    qlr::platform::QtEditorLauncher editor;
    qlr::CQLRApp quillary({messages, clock, downloader, files, editor});
    if (!quillary.InitInstance(QApplication::arguments())) {
        return 1;
    }
    messages.SetParent(quillary.MainFrame());
    files.SetParent(quillary.MainFrame());
    downloader.SetParent(quillary.MainFrame());
    return QApplication::exec();
}
