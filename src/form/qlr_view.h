#pragma once

// The measurement form: the controls of template 101, the test setup they edit, and a
// handler for each of their commands. Handlers stay thin: they read the form, call the
// core and show the result.

#include "flux/flux_retrieval.h"
#include "flux/flux_spectrum.h"
#include "gt/evaluation.h"
#include "gt/sky_figures.h"
#include "gt/test_setup.h"
#include "hands_free/on_off_run.h"
#include "qt_layer/dialog.h"
#include "qt_layer/wzd_bitmap.h"
#include "report/status_log.h"
#include "report/test_report.h"
#include "report/utc_stamp.h"

#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QWidget;

namespace qlr {

namespace qt_layer {
class DataExchange;
class EditorLauncher;
class FileDialogService;
class MessageBoxService;
class UpDownControl;
} // namespace qt_layer

// What the form needs from outside: people, time, the network, files and the editor.
struct ViewServices {
    qt_layer::MessageBoxService& messages;
    const Clock& clock;
    Downloader& downloader;
    qt_layer::FileDialogService& files;
    qt_layer::EditorLauncher& editor;
};

class CShadedEdit;
struct SourceArrangement;

class CQLRView : public QWidget {
    Q_OBJECT
public:
    explicit CQLRView(const ViewServices& services, QWidget* parent = nullptr);
    ~CQLRView() override;

    // Run when the window is first shown and again on New.
    void OnInitialUpdate();
    // TRUE reads the form into the members, FALSE shows the members; false on a field
    // that does not convert (its message has been shown).
    bool UpdateData(bool saveAndValidate);

    // Command handlers, one per control notification.
    void OnCalculateGt();
    void OnPrimeFocus();
    void OnCassegrain();
    void OnRhcp();
    void OnLhcp();
    void OnTransmitterOn();
    void OnTransmitterOff();
    void OnNoTransmitter();
    void OnSolar();
    void OnMoon();
    void OnCassA();
    void OnDeltaPosAntennaSize(int pos, int delta, bool* refuse);
    void OnDeltaPosNoiseDelta(int pos, int delta, bool* refuse);
    void OnDeltaPosMoonFraction(int pos, int delta, bool* refuse);
    void OnDeltaPosInteger(int pos, int delta, bool* refuse);
    void OnDblclkAntennaList();
    void OnGetCurrentSolarFlux();
    void OnUsePreviousFluxFile();
    void OnLearmonth();
    void OnSanVito();
    void OnSagHill();
    void OnPenticton();
    void OnPalehua();
    // Fills the flux fields from NOAA's file (downloading it when needed).
    void RetrieveSolarFlux();
    // Fills the flux fields with a day's values of NOAA's solar radio data, as a station
    // click fills them from the current file.
    // A line in the status log from another window (a failed download).
    void LogStatus(const std::string& line);
    void UseRadioFlux(const FluxChoice& choice, const std::string& fileText);
    // Fills the elevation (and for the Moon the illuminated fraction) from the sky at the
    // station for the checked source now; says how to set a station when none is set.
    void OnFillFromSky();
    void OnOpenPreviousTestReport();
    void OnAddTestToReport();
    void OnCloseOutTestReport();
    void OnViewReport();
    // Starts the editor on file; says so when none could be started.
    void OpenInEditor(const QString& file);
    // A noise rise read from an instrument: the delta field shows it (as the field holds
    // it) and the next Calculate takes the readings into its uncertainty, while the field
    // still holds that value.
    void UseMeasuredNoiseRise(float yDb, const std::vector<float>& readingsDb,
                              const QString& instrument);
    // The same from a hands-free run, with its cycles for the record.
    void UseCycles(float yDb, const std::vector<float>& readingsDb, const QString& instrument,
                   const std::vector<OnOffCycle>& cycles);
    // The form's test for a hands-free run (the fields read and checked): where its source
    // stands from the station, and the antenna's beamwidth; nothing, with the reason, when
    // there is no station ("" when a field's own message was shown).
    std::optional<hands_free::Subject> AutoTestSubjectNow(std::string& why);

    // State, under the names the rest of the program uses.
    TestSetup m_test;
    ComputationState m_calc;
    std::string m_status;
    UtcStamp m_stamp;
    StatusLog m_log;
    FluxRetrieval m_flux; // m_fluxFileTime, m_fluxDownloaded, m_usePreviousFlux, ...
    TestReport m_report;  // m_reportOpen, m_reportExists, m_reportName, m_reportPath, ...

    const qt_layer::Dialog& Form() const { return m_dialog; }

    // The evaluation of the last successful calculation, and its details as text (empty
    // before the first).
    const std::optional<Evaluation>& LastEvaluation() const { return m_evaluation; }
    std::string CalculationDetails() const;
    // The solar flux spectrum of the last parsed NOAA file, for the chosen observatory,
    // with the segment of the last solar calculation.
    FluxSpectrum CurrentFluxSpectrum() const;

signals:
    // The frame should shrink to fit the form (never grow).
    void fitFrameRequested(QSize formSize);
    // A test was added to the open report.
    void reportWritten();
    // A calculation succeeded: its details are new.
    void calculated();
    // A Calculate was refused: the details say so above the earlier figures.
    void calculationRefused();
    // A NOAA file was parsed (a download, the previous copy, another observatory).
    void fluxRetrieved();

private:
    void DoDataExchange(qt_layer::DataExchange& dx);
    void ConnectHandlers();
    void SetupSpins();
    void HighlightFluxInterval(std::int32_t interval);
    void PostStatus(const std::string& message);
    void SelectStation(std::int32_t station);
    void Arrange(std::int32_t source, const SourceArrangement& arrangement);
    // The sky for the checked source now, at the station of the settings (if any).
    std::optional<SkyFigures> SkyNow() const;

    qt_layer::MessageBoxService& m_messages;
    const Clock& m_clock;
    qt_layer::FileDialogService& m_files;
    qt_layer::EditorLauncher& m_editor;
    qt_layer::Dialog m_dialog;
    qt_layer::CWzdBitmap m_calculateBitmap;

    // Controls the program enables, shades or drives.
    CShadedEdit* m_moonFractionEdit = nullptr;
    std::array<CShadedEdit*, kFluxCount> m_fluxEdits{};
    CShadedEdit* m_gtEdit = nullptr;
    std::array<qt_layer::UpDownControl*, 5> m_spins{};
    QPushButton* m_calculateButton = nullptr;
    QPushButton* m_addTestButton = nullptr;
    QPushButton* m_viewReportButton = nullptr;
    QPushButton* m_closeOutButton = nullptr;
    QListWidget* m_antennaList = nullptr;
    std::optional<Evaluation> m_evaluation;
    std::string m_refusal; // why the last Calculate was refused; empty after a success
    std::vector<float> m_measuredReadings;    // per-pair noise rises from the instrument, dB
    float m_measuredDelta = 0.0f;             // the delta they belong to, as the field holds it
    std::string m_measuredInstrument;         // the instrument's *IDN? answer
    std::vector<OnOffCycle> m_measuredCycles; // a hands-free run's, for the record
    std::optional<SolarSegment> m_lastSolarSegment;
    // What "Fill from the sky" last put in the fields: values typed afterwards are the
    // user's own.
    std::optional<std::int32_t> m_skyElevation;
    std::optional<float> m_skyFraction;
};

} // namespace qlr
