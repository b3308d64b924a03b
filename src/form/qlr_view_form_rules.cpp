// How the form rearranges itself for each source, and the radio and spin handlers.

#include "control_ids.h"
#include "form_colours.h"
#include "qlr_view.h"
#include "qt_layer/up_down.h"
#include "shaded_edit.h"

#include <QPushButton>

namespace qlr {

// What the form enables and shades for one source.
struct SourceArrangement {
    float defaultDelta;
    bool moonField;  // Moon fraction editable, its label and spin enabled
    bool fluxFields; // flux fields editable, observatories and flux buttons enabled
};

namespace {

// Default noise delta (dB) of each source.
constexpr float kDefaultDeltaSolar = 19.0f;
constexpr float kDefaultDeltaMoon = 1.0f;
constexpr float kDefaultDeltaCassA = 0.44f;

// Steps of the decimal spins.
constexpr double kAntennaSizeStep = 0.1;
constexpr double kNoiseDeltaStep = 0.01;
constexpr double kMoonFractionStep = 0.1;

constexpr SourceArrangement kSolarArrangement{kDefaultDeltaSolar, false, true};
constexpr SourceArrangement kMoonArrangement{kDefaultDeltaMoon, true, false};
constexpr SourceArrangement kCassAArrangement{kDefaultDeltaCassA, false, false};

// The member plus or minus the step, in double precision, stored back as float.
float Stepped(float value, int delta, double step) {
    return static_cast<float>(delta > 0 ? value + step : value - step);
}

} // namespace

void CQLRView::Arrange(std::int32_t source, const SourceArrangement& a) {
    m_test.m_noiseDelta = a.defaultDelta;
    m_test.m_source = source;

    const std::uint32_t moonBack = a.moonField ? colours::kWhite : colours::kLightGrey;
    const std::uint32_t moonText = a.moonField ? colours::kBlack : colours::kMidGrey;
    m_moonFractionEdit->SetBackgroundColor(moonBack);
    m_moonFractionEdit->setReadOnly(!a.moonField);
    m_moonFractionEdit->SetTextColor(moonText);

    const std::uint32_t fluxBack = a.fluxFields ? colours::kWhite : colours::kLightGrey;
    const std::uint32_t fluxText = a.fluxFields ? colours::kBlack : colours::kMidGrey;
    for (CShadedEdit* edit : m_fluxEdits) {
        edit->SetBackgroundColor(fluxBack);
    }
    for (CShadedEdit* edit : m_fluxEdits) {
        edit->SetTextColor(fluxText);
    }
    for (CShadedEdit* edit : m_fluxEdits) {
        edit->setReadOnly(!a.fluxFields);
    }

    for (int id = idc::kLearmonth; id <= idc::kPalehua; ++id) {
        m_dialog.Control(id)->setEnabled(a.fluxFields);
    }
    for (int id = idc::kFluxLabel1415; id <= idc::kFluxStationGroup; ++id) {
        m_dialog.Control(id)->setEnabled(a.fluxFields);
    }
    m_dialog.Control(idc::kMoonFractionLabel)->setEnabled(a.moonField);
    m_dialog.Control(idc::kGetFlux)->setEnabled(a.fluxFields);
    m_dialog.Control(idc::kUsePreviousFlux)->setEnabled(a.fluxFields);
    m_spins[4]->setEnabled(a.moonField);

    UpdateData(false);
}

void CQLRView::OnSolar() {
    Arrange(kSourceSolar, kSolarArrangement);
}
void CQLRView::OnMoon() {
    Arrange(kSourceMoon, kMoonArrangement);
}
void CQLRView::OnCassA() {
    Arrange(kSourceCassA, kCassAArrangement);
}

void CQLRView::OnPrimeFocus() {
    m_test.m_antennaType = kAntennaPrimeFocus;
    m_calc.m_beamFactor = m_test.m_beamFactorPrime;
}

void CQLRView::OnCassegrain() {
    m_test.m_antennaType = kAntennaCassegrain;
    m_calc.m_beamFactor = m_test.m_beamFactorCass;
}

void CQLRView::OnRhcp() {
    m_test.m_polarization = kPolarizationRhcp;
    m_test.m_polarizationSet = 1;
}

void CQLRView::OnLhcp() {
    m_test.m_polarization = kPolarizationLhcp;
    m_test.m_polarizationSet = 1;
}

void CQLRView::OnTransmitterOn() {
    m_test.m_transmitter = kTransmitterOn;
    m_test.m_transmitterSet = 1;
}

void CQLRView::OnTransmitterOff() {
    m_test.m_transmitter = kTransmitterOff;
    m_test.m_transmitterSet = 1;
}

void CQLRView::OnNoTransmitter() {
    m_test.m_transmitter = kTransmitterNone;
    m_test.m_transmitterSet = 1;
}

// Decimal spins step the stored value, not the spin's own position, without bounds.
void CQLRView::OnDeltaPosAntennaSize(int, int delta, bool*) {
    UpdateData(true);
    m_test.m_antennaSize = Stepped(m_test.m_antennaSize, delta, kAntennaSizeStep);
    UpdateData(false);
}

void CQLRView::OnDeltaPosNoiseDelta(int, int delta, bool*) {
    UpdateData(true);
    m_test.m_noiseDelta = Stepped(m_test.m_noiseDelta, delta, kNoiseDeltaStep);
    UpdateData(false);
}

void CQLRView::OnDeltaPosMoonFraction(int, int delta, bool*) {
    UpdateData(true);
    m_test.m_moonFraction = Stepped(m_test.m_moonFraction, delta, kMoonFractionStep);
    UpdateData(false);
}

// The elevation and frequency spins move themselves; the members follow at the next
// reading of the form.
void CQLRView::OnDeltaPosInteger(int, int, bool*) {}

} // namespace qlr
