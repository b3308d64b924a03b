// Takes the README's pictures of the windows that show data: the calculation details after
// a Sun and a Moon calculation, the solar flux spectrum and a report's G/T chart, each at the
// size the program opens it with. Run it on
// a real display (Xvfb will do): tools/window_pictures.sh.

#include "app/details_window.h"
#include "app/recent_flux_dlg.h"
#include "app/site_dlg.h"
#include "charts/flux_spectrum_window.h"
#include "charts/report_chart_window.h"
#include "flux/downloader.h"
#include "flux/file_io.h"
#include "gt/details.h"
#include "gt/evaluation.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "system/clock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(
            stderr,
            "usage: qlr_window_pictures NOAA_FILE REPORT_FILE RADIO_DATA_FILE OUT_FOLDER\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[4])).absolutePath();
    qlr::qt_layer::ScriptedFileDialogService files;
    qlr::qt_layer::ScriptedMessageBoxService messages;
    const std::string noaa = qlr::ReadWholeFile(argv[1]).value_or(std::string());
    const qlr::FluxReading reading = qlr::ParseFluxFile(noaa, qlr::kStationSanVito);

    // The details of a Sun and a Moon test, from their evaluations as the form makes them.
    qlr::EvaluationInput sun;
    sun.setup.m_station = qlr::kStationSanVito;
    for (std::size_t i = 0; i < qlr::kFluxCount; ++i) {
        sun.setup.m_fluxText[i] = reading.entries[i].text;
        sun.fluxSfu[i] = reading.entries[i].value;
    }
    sun.year = 2026;
    sun.fluxFileTime = reading.timeStamp;
    sun.testTimeUtc = 1766313000; // 2025-12-21 10:30 UTC, 36 hours after the NOAA file
    qlr::EvaluationInput moon = sun;
    moon.setup = qlr::TestSetup();
    moon.setup.m_source = qlr::kSourceMoon;
    moon.setup.m_noiseDelta = 1.0f;
    moon.setup.m_frequency = 8400;
    const qlr::Evaluation sunEvaluation = qlr::Evaluate(sun);
    const auto details = [&](const qlr::Evaluation& evaluation, const QString& name) {
        qlr::CDetailsWindow window;
        window.SetDetails(QString::fromStdString(qlr::CalculationDetailsText(evaluation)));
        window.show();
        QApplication::processEvents();
        window.grab().save(out + name);
    };
    details(sunEvaluation, QStringLiteral("/details-sun.png"));
    details(qlr::Evaluate(moon), QStringLiteral("/details-moon.png"));

    qlr::charts::FluxSpectrumWindow spectrum(files, messages);
    spectrum.Show(qlr::BuildFluxSpectrum(
        noaa, qlr::kStationSanVito,
        qlr::SolarSegment{{1415, static_cast<double>(sunEvaluation.fluxLowSfu)},
                          {2695, static_cast<double>(sunEvaluation.fluxHighSfu)},
                          2250,
                          sunEvaluation.result.solarFluxSfu,
                          "San Vito"}));
    spectrum.show();
    QApplication::processEvents();
    spectrum.grab().save(out + QStringLiteral("/flux-spectrum.png"));

    qlr::charts::ReportChartWindow chart(files, messages);
    QString error;
    if (!chart.Load(QString::fromLocal8Bit(argv[2]), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    chart.show();
    QApplication::processEvents();
    chart.grab().save(out + QStringLiteral("/report-chart.png"));

    // The recent days, from a kept noaaradio.txt; no download is made.
    class NoDownload final : public qlr::Downloader {
    public:
        bool Download(std::string&, std::string& reason) override {
            reason = "not in pictures";
            return false;
        }
    } noDownload;
    QTemporaryDir folder;
    QFile::copy(QString::fromLocal8Bit(argv[3]), folder.filePath(QStringLiteral("noaaradio.txt")));
    QDir::setCurrent(folder.path());
    const qlr::SystemClock clock;
    qlr::CRecentFluxDlg recent(noDownload, messages, clock, [] { return 2250; });
    recent.Table()->selectRow(6);
    recent.show();
    QApplication::processEvents();
    recent.grab().save(out + QStringLiteral("/recent-flux.png"));

    qlr::CSiteDlg site;
    site.Name()->setText(QStringLiteral("Ground station 1"));
    site.Latitude()->setText(QStringLiteral("94.1")); // refused: nothing is stored
    site.Longitude()->setText(QStringLiteral("11.6"));
    site.Height()->setText(QStringLiteral("520"));
    site.show();
    site.OkButton()->click(); // shows why the place is refused
    QApplication::processEvents();
    site.grab().save(out + QStringLiteral("/site.png"));
    return 0;
}
