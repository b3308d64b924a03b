#pragma once

// The application: start-up, the one document, frame and form, and the commands the
// application itself handles (About, New, Save, the NOAA file viewer).

#include "form/qlr_view.h"
#include "main_frame.h"
#include "qlr_doc.h"
#include "qt_layer/late_modules.h"

#include <QObject>
#include <memory>

class QApplication;

namespace qlr {

class Clock;
class CDetailsWindow;
class CMeasureDlg;
class CAutoTestDlg;
class CRecentFluxDlg;
class CSiteDlg;
class CQLRView;
class Downloader;
namespace qt_layer {
class FileDialogService;
class MessageBoxService;
} // namespace qt_layer

class CQLRApp : public QObject {
public:
    explicit CQLRApp(const ViewServices& services);
    ~CQLRApp() override;

    // Sets up settings, creates the frame with its form and shows it. The command line
    // may name a file: it is taken as the document, which reads nothing from it.
    bool InitInstance(const QStringList& arguments);

    void OnAppAbout();
    void OnFileSave();
    void OnViewNoaaFile();
    // Opens (or raises) the non-modal details window.
    void OnViewDetails();
    // The chart windows, non-modal too.
    void OnViewSpectrum();
    void OnViewReportChart();
    void OnViewReportFileChart();
    // Opens the dialog that reads the noise rise from an instrument.
    void OnMeasureNoiseRise();
    void OnAutomaticTest();
    // Opens NOAA's flux of recent days (solar radio data).
    void OnViewRecentFlux();
    // Edit > Site...: the station's place.
    void OnEditSite();
    // File > Export report as PDF...: the open report, else one chosen.
    void OnExportPdf();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CQLRView* View() const { return m_view; }
    CDetailsWindow* DetailsWindow() const { return m_details.get(); }
    qt_layer::SpectrumChart* SpectrumWindow() const { return m_spectrum.get(); }
    qt_layer::ReportChart* ReportChart() const { return m_reportChart.get(); }
    CMeasureDlg* MeasureDialog() const { return m_measureDlg.get(); }
    CAutoTestDlg* AutoTestDialog() const { return m_autoTestDlg.get(); }
    CRecentFluxDlg* RecentFluxDialog() const { return m_recentFluxDlg.get(); }
    CSiteDlg* SiteDialog() const { return m_siteDlg.get(); }

private:
    void ShowReportChart(const QString& path);
    void Raise(QWidget* window);

    ViewServices m_services;
    CQLRDoc m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    CQLRView* m_view = nullptr;
    std::unique_ptr<CMeasureDlg> m_measureDlg;
    std::unique_ptr<CAutoTestDlg> m_autoTestDlg;
    std::unique_ptr<CRecentFluxDlg> m_recentFluxDlg;
    std::unique_ptr<CSiteDlg> m_siteDlg;
    // The recent days come from their own address (setting noaa/radio_data_url).
    qt_layer::LateDownloader m_radioDownloader;
    std::unique_ptr<CDetailsWindow> m_details;
    std::unique_ptr<qt_layer::SpectrumChart> m_spectrum;
    std::unique_ptr<qt_layer::ReportChart> m_reportChart;
};

// Applies the settings location the program has always used.
void SetSettingsLocation();

} // namespace qlr
