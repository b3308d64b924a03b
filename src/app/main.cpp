// quillary: the desktop program.

#include "platform/command_line.h"
#include "platform/editor_launcher.h"
#include "platform/file_dialogs.h"
#include "platform/late_modules.h"
#include "platform/message_box.h"
#include "qlr_app.h"
#include "system/clock.h"
#include "report_pdf.h"
#include "version.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    // Read before QApplication, which aborts where there is no display.
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    const qlr::platform::CommandLine line = qlr::platform::ReadCommandLine(args);
    if (line.action == qlr::platform::CommandLine::Action::Exit) {
        std::fputs(line.out.toLocal8Bit().constData(), stdout);
        if (!line.err.isEmpty()) {
            std::fprintf(stderr, "%s\n", line.err.toLocal8Bit().constData());
        }
        return line.exitCode;
    }
    if (line.action == qlr::platform::CommandLine::Action::ExportPdf) {
        // No window is shown: the offscreen platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        qlr::SetSettingsLocation();
        const QString out =
            line.exportPdf.isEmpty() ? qlr::DefaultPdfPath(line.exportReport) : line.exportPdf;
        QString error;
        if (!qlr::ExportReportPdf(line.exportReport, out, &error)) {
            std::fprintf(stderr, "quillary: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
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
    qlr::platform::LateDownloader downloader;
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
