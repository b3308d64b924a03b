/*
 * Builds the form from its template, connects its controls to the handlers and brings it to its
 * starting state. The constructor creates the widgets, keeps pointers to the ones the program
 * drives and then makes the connections; OnInitialUpdate fills and shades the fields afterwards.
 * Values live in the members, and UpdateData carries them to or from the controls, so a changed
 * member becomes visible only after UpdateData(false).
 */
#include "qlr_view.h"

#include "antenna_ids.h"
#include "control_ids.h"
#include "form_colours.h"
#include "form_template.h"
#include "qt_layer/data_exchange.h"
#include "qt_layer/message_box.h"
#include "qt_layer/up_down.h"
#include "shaded_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>

namespace qlr {

CQLRView::CQLRView(const ViewServices& services, QWidget* parent)
    : QWidget(parent), m_flux(services.downloader), m_messages(services.messages),
      m_clock(services.clock), m_files(services.files), m_editor(services.editor) {
    // The controls must exist before anything below can fetch them. The callback supplies the
    // widget class for the template's custom controls, and the Get<CShadedEdit> calls further down
    // rely on it.
    m_dialog.Build(this, FormTemplate(),
                   [](const qt_layer::ControlSpec&, QWidget* host) -> QWidget* {
                       return new CShadedEdit(host);
                   });
    m_dialog.SetAccessibleNames(FormAccessibleNames());
    m_moonFractionEdit = m_dialog.Get<CShadedEdit>(idc::kMoonFraction);
    for (int i = 0; i < kFluxCount; ++i) {
        // Index i is the position in the NOAA frequency order, and the control numbers follow the
        // same order.
        m_fluxEdits[static_cast<std::size_t>(i)] = m_dialog.Get<CShadedEdit>(idc::kFlux1415 + i);
    }
    m_gtEdit = m_dialog.Get<CShadedEdit>(idc::kGt);
    // SetupSpins and OnInitialUpdate pick the spins by index, so this order is fixed: size,
    // elevation, frequency, noise delta, Moon fraction.
    m_spins = {m_dialog.Get<qt_layer::UpDownControl>(idc::kAntennaSizeSpin),
               m_dialog.Get<qt_layer::UpDownControl>(idc::kElevationSpin),
               m_dialog.Get<qt_layer::UpDownControl>(idc::kFrequencySpin),
               m_dialog.Get<qt_layer::UpDownControl>(idc::kNoiseDeltaSpin),
               m_dialog.Get<qt_layer::UpDownControl>(idc::kMoonFractionSpin)};
    m_calculateButton = m_dialog.Get<QPushButton>(idc::kCalculate);
    m_addTestButton = m_dialog.Get<QPushButton>(idc::kAddTest);
    m_viewReportButton = m_dialog.Get<QPushButton>(idc::kViewReport);
    m_closeOutButton = m_dialog.Get<QPushButton>(idc::kCloseOut);
    m_antennaList = m_dialog.Get<QListWidget>(idc::kAntennaList);
    ConnectHandlers();
}

CQLRView::~CQLRView() = default;

// Every notification of the form is routed here, in one place.
void CQLRView::ConnectHandlers() {
    // Fetching by the common base class QAbstractButton lets one helper serve radio buttons and
    // push buttons alike.
    const auto onClick = [this](int id, void (CQLRView::*handler)()) {
        connect(m_dialog.Get<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    onClick(idc::kSolar, &CQLRView::OnSolar);
    onClick(idc::kFillFromSky, &CQLRView::OnFillFromSky);
    onClick(idc::kMoon, &CQLRView::OnMoon);
    onClick(idc::kCassA, &CQLRView::OnCassA);
    onClick(idc::kPrimeFocus, &CQLRView::OnPrimeFocus);
    onClick(idc::kCassegrain, &CQLRView::OnCassegrain);
    onClick(idc::kRhcp, &CQLRView::OnRhcp);
    onClick(idc::kLhcp, &CQLRView::OnLhcp);
    onClick(idc::kTransmitterOn, &CQLRView::OnTransmitterOn);
    onClick(idc::kTransmitterOff, &CQLRView::OnTransmitterOff);
    onClick(idc::kTransmitterNone, &CQLRView::OnNoTransmitter);
    onClick(idc::kCalculate, &CQLRView::OnCalculateGt);
    onClick(idc::kAddTest, &CQLRView::OnAddTestToReport);
    onClick(idc::kCloseOut, &CQLRView::OnCloseOutTestReport);
    onClick(idc::kViewReport, &CQLRView::OnViewReport);
    onClick(idc::kGetFlux, &CQLRView::OnGetCurrentSolarFlux);
    onClick(idc::kUsePreviousFlux, &CQLRView::OnUsePreviousFluxFile);
    onClick(idc::kLearmonth, &CQLRView::OnLearmonth);
    // San Vito, Sag Hill and Penticton have no constants of their own and are reached by offset
    // from the first station.
    onClick(idc::kLearmonth + 1, &CQLRView::OnSanVito);
    onClick(idc::kLearmonth + 2, &CQLRView::OnSagHill);
    onClick(idc::kLearmonth + 3, &CQLRView::OnPenticton);
    onClick(idc::kPalehua, &CQLRView::OnPalehua);

    const auto onStep = [this](int id, void (CQLRView::*handler)(int, int, bool*)) {
        connect(m_dialog.Get<qt_layer::UpDownControl>(id), &qt_layer::UpDownControl::deltaPos, this,
                handler);
    };
    onStep(idc::kAntennaSizeSpin, &CQLRView::OnDeltaPosAntennaSize);
    onStep(idc::kNoiseDeltaSpin, &CQLRView::OnDeltaPosNoiseDelta);
    onStep(idc::kMoonFractionSpin, &CQLRView::OnDeltaPosMoonFraction);
    // Elevation and frequency share one handler. They are the two spins the template marks
    // kSetBuddyInt, while the other three each have their own.
    onStep(idc::kElevationSpin, &CQLRView::OnDeltaPosInteger);
    onStep(idc::kFrequencySpin, &CQLRView::OnDeltaPosInteger);
    connect(m_antennaList, &QListWidget::itemDoubleClicked, this, &CQLRView::OnDblclkAntennaList);
    // Typing, list selection and the remaining notifications need no handler: nothing
    // changes until a command reads the form.
}

void CQLRView::OnInitialUpdate() {
    // 1. Show the stored values.
    UpdateData(false);
    // 2. Fit the frame to the form, shrinking only.
    emit fitFrameRequested(m_dialog.PixelSize());
    // 3. A fresh stamp and a log of one line.
    m_stamp.UpdateUtcStamp(m_clock);
    m_log.Start(m_stamp);
    // The log text is copied into the member that the form shows, so the UpdateData(false) that
    // follows is what displays it.
    m_status = m_log.Text();
    // 4.
    UpdateData(false);
    // 5.
    SetupSpins();
    // 6.
    m_calc.m_beamFactor = m_test.m_beamFactorPrime;
    // 7. The Moon fraction is not used until "Moon" is chosen.
    m_moonFractionEdit->SetBackgroundColor(colours::kLightGrey);
    // The field is made read-only rather than disabled, whereas its spin and label are disabled.
    m_moonFractionEdit->setReadOnly(true);
    m_moonFractionEdit->SetTextColor(colours::kMidGrey);
    m_spins[4]->setEnabled(false);
    m_dialog.Control(idc::kMoonFractionLabel)->setEnabled(false);
    // 8. The Calculate picture, light grey taking the button colour.
    if (m_calculateBitmap.LoadBitmap(idc::kCalculateBitmap, true)) {
        // Reached only when the bitmap loads; otherwise the button keeps its text "Calculate G/T"
        // from the template.
        const QPixmap picture = QPixmap::fromImage(m_calculateBitmap.Image());
        m_calculateButton->setIcon(picture);
        m_calculateButton->setIconSize(picture.size());
        m_calculateButton->setText(QString());
    }
    // 9. No G/T yet: grey, but it can be typed into.
    m_gtEdit->SetBackgroundColor(colours::kLightGrey);
    m_gtEdit->SetTextColor(colours::kMidGrey);
    // 10. Nothing to report yet.
    m_closeOutButton->setEnabled(false);
    m_addTestButton->setEnabled(false);
    m_viewReportButton->setEnabled(false);
    // 11.
    for (const char* id : kPresetAntennaIds) {
        m_antennaList->addItem(QString::fromLatin1(id));
    }
}

void CQLRView::SetupSpins() {
    // Antenna size, elevation, frequency, noise delta, Moon fraction.
    auto* size = m_spins[0];
    auto* elevation = m_spins[1];
    auto* frequency = m_spins[2];
    auto* delta = m_spins[3];
    auto* moon = m_spins[4];
    // Only the frequency needs a wider range: its highest flux frequency, 15400 MHz, would not fit
    // into 0..10000.
    for (auto* spin : {moon, size, elevation, delta}) {
        spin->SetRange(0, 10000);
    }
    frequency->SetRange(0, 20000);
    frequency->SetAccel({{1000, 5}}); // 5 MHz a step, held or not
    // These three are the spins without kSetBuddyInt. They start at 500, well away from the lower
    // end of their range, so there is room to step down as well as up.
    for (auto* spin : {size, delta, moon}) {
        spin->SetPos(500);
    }
}

// The direction is handed to the DataExchange, so one DoDataExchange serves both reading and
// showing. After a read, a caller should go on only if this returns true.
bool CQLRView::UpdateData(bool saveAndValidate) {
    qt_layer::DataExchange dx(m_dialog, m_messages, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

} // namespace qlr

namespace qlr {

// Copies the selected preset into the antenna ID, without reading the form first.
void CQLRView::OnDblclkAntennaList() {
    // Qt gives -1 as the current row when no item is current.
    const int selected = m_antennaList->currentRow();
    if (selected < 0) {
        return;
    }
    m_test.m_antennaId = m_antennaList->item(selected)->text().toStdString();
    // This runs the exchange for the whole form, not just for the antenna ID.
    UpdateData(false);
}

} // namespace qlr
