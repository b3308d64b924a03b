/*
 * Ties form controls to the members behind them; UpdateData(true) reads the form into these
 * members and UpdateData(false) shows them. Polarization and transmitter are not tied here: their
 * radio handlers set the members directly.
 */
#include "control_ids.h"
#include "qlr_view.h"
#include "qt_layer/data_exchange.h"

namespace qlr {

// The fixed order in which the form's fields are read and shown.
void CQLRView::DoDataExchange(qt_layer::DataExchange& dx) {
    dx.Decimal(idc::kAntennaSize, m_test.m_antennaSize);
    dx.Integer(idc::kElevation, m_test.m_elevation);
    dx.Integer(idc::kFrequency, m_test.m_frequency);
    dx.Decimal(idc::kNoiseDelta, m_test.m_noiseDelta);
    dx.Decimal(idc::kMoonFraction, m_test.m_moonFraction);
    dx.Text(idc::kStatus, m_status);
    dx.Text(idc::kAntennaId, m_test.m_antennaId);
    dx.Decimal(idc::kBeamFactorPrime, m_test.m_beamFactorPrime);
    dx.Decimal(idc::kBeamFactorCass, m_test.m_beamFactorCass);
    dx.Radio(idc::kSolar, m_test.m_source);
    dx.Radio(idc::kPrimeFocus, m_test.m_antennaType);
    dx.Radio(idc::kLearmonth, m_test.m_station);
    dx.Decimal(idc::kGt, m_calc.m_gt);
    // The flux controls need consecutive ids, in the same order as m_fluxText.
    for (int i = 0; i < kFluxCount; ++i) {
        dx.Text(idc::kFlux1415 + i, m_test.m_fluxText[static_cast<std::size_t>(i)]);
    }
}

} // namespace qlr
