#include "form_colours.h"
#include "gt/calculate.h"
#include "gt/details.h"
#include "gt/flux_interval.h"
#include "gt/messages.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "qlr_view.h"
#include "shaded_edit.h"

#include <QPushButton>

namespace qlr {

void CQLRView::OnCalculateGt() {
    // A field that does not convert has shown its message; the checks go on with the
    // fields as they now stand.
    UpdateData(true);
    const CalculateOutcome outcome = RunCalculate(m_test, m_calc, m_stamp.Year());
    if (outcome.lowElevationWarning) {
        m_messages.Show(msg::kLowElevation);
    }
    if (outcome.highlightInterval) {
        HighlightFluxInterval(outcome.highlightInterval);
    }
    if (outcome.stopMessage) {
        m_messages.Show(outcome.stopMessage);
        return; // the form is not shown again: typed text stays as typed
    }
    m_gtEdit->SetBackgroundColor(colours::kGreen);
    m_gtEdit->SetTextColor(colours::kBlack);
    m_addTestButton->setEnabled(true);
    UpdateData(false);
    if (m_test.m_source == kSourceSolar) {
        const FluxInterval pair = FluxIntervalPair(m_calc.m_fluxInterval);
        m_lastSolarSegment = SolarSegment{
            {static_cast<double>(pair.lowMHz),
             static_cast<double>(m_calc.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)])},
            {static_cast<double>(pair.highMHz),
             static_cast<double>(m_calc.m_fluxValue[static_cast<std::size_t>(pair.highIndex)])},
            static_cast<double>(m_test.m_frequency)};
    }
    m_calculationDetails = CalculationDetailsText(
        m_test, m_calc, m_stamp.Year(), m_flux.m_fluxFileTime, m_clock.NowUtcSeconds(),
        platform::settings::SourceFluxUncertaintySetting());
    emit calculated();
}

FluxSpectrum CQLRView::CurrentFluxSpectrum() const {
    return BuildFluxSpectrum(m_flux.LastParsedText(), m_test.m_station, m_lastSolarSegment);
}

// Yellow behind the two flux fields of the interval, white behind the others.
void CQLRView::HighlightFluxInterval(std::int32_t interval) {
    for (std::int32_t i = 0; i < kFluxCount; ++i) {
        const bool used = i == interval - 1 || i == interval;
        m_fluxEdits[static_cast<std::size_t>(i)]->SetBackgroundColor(used ? colours::kLightYellow
                                                                          : colours::kWhite);
    }
}

} // namespace qlr
