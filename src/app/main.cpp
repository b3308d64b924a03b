// quillary: the desktop program.

#include "auto_test_dlg.h"
#include "qlr_app.h"
#include "qt_layer/command_line.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/late_modules.h"
#include "qt_layer/message_box.h"
#include "report_pdf.h"
#include "system/clock.h"
#include "version.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// An export needs no runtime folder, yet Qt's platform start asks where it is and warns on
// every run without one (a cron job, a CI machine): that one line is left out.
void WithoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                                 const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
        return;
    }
    g_qtMessages(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    // Read before QApplication, which aborts where there is no display.
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    const qlr::qt_layer::CommandLine line = qlr::qt_layer::ReadCommandLine(args);
    if (line.action == qlr::qt_layer::CommandLine::Action::Exit) {
        std::fputs(line.out.toLocal8Bit().constData(), stdout);
        if (!line.err.isEmpty()) {
            std::fprintf(stderr, "%s\n", line.err.toLocal8Bit().constData());
        }
        return line.exitCode;
    }
    if (line.action == qlr::qt_layer::CommandLine::Action::ExportPdf) {
        // No window is shown: the offscreen platform needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_qtMessages = qInstallMessageHandler(WithoutRuntimeFolderWarning);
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

    qlr::qt_layer::QtMessageBoxService messages;
    qlr::qt_layer::QtFileDialogService files;
    qlr::SystemClock clock;
    qlr::qt_layer::LateDownloader downloader;
    qlr::qt_layer::QtEditorLauncher editor;
    qlr::CQLRApp quillary({messages, clock, downloader, files, editor});
    if (!quillary.InitInstance(QApplication::arguments())) {
        return 1;
    }
    messages.SetParent(quillary.MainFrame());
    files.SetParent(quillary.MainFrame());
    downloader.SetParent(quillary.MainFrame());
    const int status = QApplication::exec();
    // A hands-free run still going tells its antenna to stop before the program ends.
    qlr::CAutoTestDlg::StopRunsAndWait(std::chrono::seconds(15));
    return status;
}
