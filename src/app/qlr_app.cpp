/*
 * Builds the main window around the form, connects the menu actions to their handlers and owns the
 * windows those handlers open. The details and chart windows are made at first use, then kept and
 * raised again; the measuring, test, flux and site dialogs are made anew at each opening. Results
 * travel back by signals: a dialog's "used" goes to the form, and the form's own signals refresh
 * the windows already made. InitInstance must run before the handlers, which rely on the frame and
 * the form.
 */
#include "qlr_app.h"

#include "about_dlg.h"
#include "auto_test_dlg.h"
#include "details_window.h"
#include "form/qlr_view.h"
#include "measure_dlg.h"
#include "noaa_dlg.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/settings.h"
#include "recent_flux_dlg.h"
#include "report_pdf.h"
#include "shell_strings.h"
#include "site_dlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>

namespace qlr {

// A QSettings made without arguments finds its store by these two names, so they must be set
// before any such settings are read or written.
void SetSettingsLocation() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(shell::kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(shell::kAppTitle));
}

CQLRApp::CQLRApp(const ViewServices& services) : m_services(services) {
    // Hands over the function, not an address read now: this constructor runs before InitInstance
    // has set the settings location.
    m_radioDownloader.SetUrlSource(&qt_layer::settings::NoaaRadioUrl);
}

// Here, where CDetailsWindow is a complete type.
CQLRApp::~CQLRApp() = default;

// The arguments are ignored, and the result is true on every path.
bool CQLRApp::InitInstance(const QStringList&) {
    SetSettingsLocation();
    m_frame = std::make_unique<CMainFrame>();
    m_view = new CQLRView(m_services);
    m_frame->SetView(m_view);
    connect(m_frame->m_about, &QAction::triggered, this, &CQLRApp::OnAppAbout);
    connect(m_frame->m_viewNoaa, &QAction::triggered, this, &CQLRApp::OnViewNoaaFile);
    connect(m_frame->m_save, &QAction::triggered, this, &CQLRApp::OnFileSave);
    connect(m_frame->m_details, &QAction::triggered, this, &CQLRApp::OnViewDetails);
    connect(m_frame->m_measure, &QAction::triggered, this, &CQLRApp::OnMeasureNoiseRise);
    connect(m_frame->m_autoTest, &QAction::triggered, this, &CQLRApp::OnAutomaticTest);
    connect(m_frame->m_recentFlux, &QAction::triggered, this, &CQLRApp::OnViewRecentFlux);
    connect(m_frame->m_site, &QAction::triggered, this, &CQLRApp::OnEditSite);
    connect(m_frame->m_exportPdf, &QAction::triggered, this, &CQLRApp::OnExportPdf);
    connect(m_frame->m_fillFromSky, &QAction::triggered, m_view, &CQLRView::OnFillFromSky);
    m_radioDownloader.SetParent(m_frame.get());
    connect(m_frame->m_spectrum, &QAction::triggered, this, &CQLRApp::OnViewSpectrum);
    connect(m_frame->m_reportChart, &QAction::triggered, this, &CQLRApp::OnViewReportChart);
    connect(m_frame->m_reportFileChart, &QAction::triggered, this, &CQLRApp::OnViewReportFileChart);
    // A refused calculation renews the details as well, so the window does not keep the text of
    // the one before. The window is looked up when the signal comes; until it is first opened
    // there is nothing to refresh.
    for (const auto signal : {&CQLRView::calculated, &CQLRView::calculationRefused}) {
        connect(m_view, signal, this, [this] {
            if (m_details) {
                m_details->SetDetails(QString::fromStdString(m_view->CalculationDetails()));
            }
        });
    }
    // The spectrum follows the form: another observatory, a download, a calculation.
    for (const auto signal : {&CQLRView::calculated, &CQLRView::fluxRetrieved}) {
        connect(m_view, signal, this, [this] {
            if (m_spectrum) {
                m_spectrum->Show(m_view->CurrentFluxSpectrum());
            }
        });
    }
    // The report chart follows the report it shows as tests are added to it.
    connect(m_view, &CQLRView::reportWritten, this, [this] {
        // The paths are compared as files, not as text, so two spellings of one file's path still
        // match. A hidden chart is left alone, since ShowReportChart loads the file again before
        // raising it.
        if (m_reportChart && m_reportChart->Window()->isVisible() &&
            QFileInfo(m_reportChart->Path()) ==
                QFileInfo(QString::fromStdString(m_view->m_report.m_reportPath))) {
            // A failed reload gives no message here: the user asked for a report to be written,
            // not for the chart.
            QString ignored;
            m_reportChart->Load(m_reportChart->Path(), &ignored);
        }
    });
    m_frame->show();
    // Runs after the connections above, so a signal sent during the form's first update already
    // finds its handlers.
    m_view->OnInitialUpdate();
    return true;
}

void CQLRApp::OnAppAbout() {
    CAboutDlg about(m_frame.get());
    about.exec();
}

void CQLRApp::OnFileSave() {
    const auto path = m_services.files.GetSaveFileName(QStringLiteral("Save As"),
                                                       QString::fromLatin1(shell::kNewFileName),
                                                       QStringLiteral("All Files (*)"));
    if (!path) {
        return;
    }
    QString error;
    if (!m_doc.OnSaveDocument(*path, &error)) {
        m_services.messages.Show(("Cannot save " + *path + ": " + error).toStdString());
    }
}

// A window may be hidden, covered or merely without focus: show, raise and activateWindow deal
// with these in turn.
void CQLRApp::Raise(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void CQLRApp::OnViewDetails() {
    if (!m_details) {
        m_details = std::make_unique<CDetailsWindow>(m_frame.get());
    }
    // Set at each opening, because calculations made before the window existed had nowhere to put
    // their text.
    m_details->SetDetails(QString::fromStdString(m_view->CalculationDetails()));
    Raise(m_details.get());
}

void CQLRApp::OnViewSpectrum() {
    if (!m_spectrum) {
        std::string error;
        const qt_layer::ChartParts* charts = qt_layer::Charts(&error);
        // Without the chart parts m_spectrum stays null, so the next request tries to load them
        // again.
        if (!charts) {
            m_services.messages.Show(error);
            return;
        }
        m_spectrum = charts->newSpectrum(m_services.files, m_services.messages, m_frame.get());
    }
    m_spectrum->Show(m_view->CurrentFluxSpectrum());
    Raise(m_spectrum->Window());
}

void CQLRApp::ShowReportChart(const QString& path) {
    if (!m_reportChart) {
        std::string error;
        const qt_layer::ChartParts* charts = qt_layer::Charts(&error);
        if (!charts) {
            m_services.messages.Show(error);
            return;
        }
        m_reportChart =
            charts->newReportChart(m_services.files, m_services.messages, m_frame.get());
    }
    QString error;
    // Loading comes before raising: when the file cannot be read, the message appears and no new
    // chart window is shown. The chart object is kept for the next attempt.
    if (!m_reportChart->Load(path, &error)) {
        m_services.messages.Show(("Cannot read the report " + error).toStdString());
        return;
    }
    Raise(m_reportChart->Window());
}

void CQLRApp::OnViewReportChart() {
    if (!m_view->m_report.m_reportOpen) {
        m_services.messages.Show(msg::kNoReport);
        return;
    }
    ShowReportChart(QString::fromStdString(m_view->m_report.m_reportPath));
}

void CQLRApp::OnViewReportFileChart() {
    const auto path = m_services.files.GetOpenFileName(
        QStringLiteral("G/T chart of a report"), QString(), QStringLiteral("QRP Files (*.qrp)"));
    if (path) {
        ShowReportChart(*path);
    }
}

void CQLRApp::OnMeasureNoiseRise() {
    // Assigning destroys the dialog of the previous opening. It has to be a member, because open()
    // returns at once while the dialog is still on the screen; a local one would vanish
    // immediately.
    m_measureDlg = std::make_unique<CMeasureDlg>(m_services.messages, m_frame.get());
    connect(m_measureDlg.get(), &CMeasureDlg::used, m_view, &CQLRView::UseMeasuredNoiseRise);
    m_measureDlg->open();
}

void CQLRApp::OnAutomaticTest() {
    // The dialog gets a function to ask the form for its subject, so it sees the form as it is
    // when it asks.
    m_autoTestDlg = std::make_unique<CAutoTestDlg>(
        m_services.messages, [this](std::string& why) { return m_view->AutoTestSubjectNow(why); },
        m_frame.get());
    connect(m_autoTestDlg.get(), &CAutoTestDlg::used, m_view, &CQLRView::UseCycles);
    m_autoTestDlg->open();
}

void CQLRApp::OnExportPdf() {
    std::optional<QString> report;
    if (m_view->m_report.m_reportOpen) {
        report = QString::fromStdString(m_view->m_report.m_reportPath);
    } else {
        report = m_services.files.GetOpenFileName(QStringLiteral("Export report as PDF"), QString(),
                                                  QStringLiteral("QRP Files (*.qrp)"));
    }
    // Reached empty only when no report was open and the file choice was cancelled.
    if (!report) {
        return;
    }
    const auto out = m_services.files.GetSaveFileName(
        QStringLiteral("Save the PDF as"), DefaultPdfPath(*report), QStringLiteral("PDF (*.pdf)"));
    if (!out) {
        return;
    }
    QString error;
    if (!ExportReportPdf(*report, *out, &error)) {
        m_services.messages.Show(error.toStdString());
        return;
    }
    // The message clears itself after 5000 ms, five seconds.
    m_frame->statusBar()->showMessage(QStringLiteral("Wrote ") + *out, 5000);
}

void CQLRApp::OnEditSite() {
    m_siteDlg = std::make_unique<CSiteDlg>(m_frame.get());
    m_siteDlg->open();
}

void CQLRApp::OnViewRecentFlux() {
    // The frequency is passed as a function, so a choice made later uses the form's value of that
    // moment.
    m_recentFluxDlg = std::make_unique<CRecentFluxDlg>(
        m_radioDownloader, m_services.messages, m_services.clock,
        [this] { return m_view->m_test.m_frequency; }, m_frame.get());
    connect(m_recentFluxDlg.get(), &CRecentFluxDlg::used, m_view, &CQLRView::UseRadioFlux);
    connect(m_recentFluxDlg.get(), &CRecentFluxDlg::statusLine, m_view,
            [this](const QString& line) { m_view->LogStatus(line.toStdString()); });
    m_recentFluxDlg->open();
}

void CQLRApp::OnViewNoaaFile() {
    // With no folder given the viewer reads from the current directory, and it reads anew at each
    // opening.
    Cnoaa viewer(m_frame.get());
    viewer.exec();
}

} // namespace qlr
