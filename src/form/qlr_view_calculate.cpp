/*
 * Runs a G/T calculation from the form's fields and keeps what later displays need: the
 * evaluation, the text of a refusal and the last solar segment. Calculate gathers fields,
 * settings, flux, sky and measured readings into one input, hands it to RunCalculate, then either
 * reports a stop message or shows the figure. Measured noise rises enter beforehand and stay
 * attached while the noise field keeps their value. The details text and flux spectrum are built
 * from the kept evaluation, so they can describe an older setup than the form now shows.
 */
#include "control_ids.h"
#include "form_colours.h"
#include "gt/calculate.h"
#include "gt/conversions.h"
#include "gt/details.h"
#include "gt/flux_interval.h"
#include "gt/messages.h"
#include "qlr_view.h"
#include "qt_layer/message_box.h"
#include "qt_layer/settings.h"
#include "shaded_edit.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qlr {
namespace {

// The form's message on one line, for the details.
std::string OneLineText(const std::string& message) {
    std::string text = message;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

// A refusal leaves the previous evaluation and solar segment in place; a success replaces the
// evaluation and emits calculated() last, when the members are settled.
void CQLRView::OnCalculateGt() {
    // A field that does not convert has shown its message; the checks go on with the
    // fields as they now stand.
    UpdateData(true);
    EvaluationInput input;
    input.setup = m_test;
    input.year = m_stamp.Year();
    input.sourceFluxPercent =
        qt_layer::settings::SourceFluxUncertaintySetting().For(m_test.m_source);
    input.fluxPairRule = qt_layer::settings::FluxPairSetting();
    input.fluxFileTime = m_flux.m_fluxFileTime;
    input.fluxSource = m_flux.m_fluxSource;
    input.observatories = m_flux.m_observatories;
    input.testTimeUtc = m_clock.NowUtcSeconds();
    input.sky = SkyNow();
    const std::optional<qt_layer::settings::SiteSettings> site = qt_layer::settings::Site();
    if (site) {
        input.air = site->air;
    }
    input.groundStation = qt_layer::settings::GroundStation().toStdString();
    // SkyNow returns nothing without a site, so a present sky means `site` can be dereferenced
    // here.
    if (input.sky) {
        input.site = TestSite{site->name.toStdString(), site->latitudeDeg, site->longitudeDeg,
                              site->heightM};
        // What the sky filled and the user left as it was.
        if (m_skyElevation && *m_skyElevation == m_test.m_elevation) {
            // If the sky filled 35 and the field still holds 35, the elevation is listed as
            // computed; after the user types 36 it is not.
            input.sky->computed.push_back("elevation");
        }
        if (m_test.m_source == kSourceMoon && m_skyFraction &&
            *m_skyFraction == m_test.m_moonFraction) {
            input.sky->computed.push_back("moon_fraction");
        }
    }
    // The readings describe the measured rise, so they go along just while the noise delta still
    // equals it. The exact float comparison works because UseMeasuredNoiseRise stores the value as
    // read back from its displayed text.
    if (!m_measuredReadings.empty() && m_test.m_noiseDelta == m_measuredDelta) {
        input.uncertaintyDeltasDb = m_measuredReadings;
        input.instrument = m_measuredInstrument;
        input.cycles = m_measuredCycles;
    }
    // The input is moved away here; later code reads it back from the evaluation.
    CalculateOutcome outcome = RunCalculate(std::move(input), m_calc);
    if (outcome.lowElevationWarning) {
        m_messages.Show(msg::kLowElevation);
    }
    // Zero means no interval to highlight. This comes before the stop check, so a refused
    // calculation can still mark its pair of flux fields.
    if (outcome.highlightInterval) {
        HighlightFluxInterval(outcome.highlightInterval);
    }
    if (!outcome.stopMessage.empty()) {
        m_messages.Show(outcome.stopMessage);
        m_refusal = OneLineText(outcome.stopMessage);
        emit calculationRefused();
        return; // the form is not shown again: typed text stays as typed
    }
    m_refusal.clear();
    m_gtEdit->SetBackgroundColor(colours::kGreen);
    m_gtEdit->SetTextColor(colours::kBlack);
    m_addTestButton->setEnabled(true);
    UpdateData(false);
    // The reference below points into the member, not into the outcome, whose evaluation has just
    // been moved from.
    m_evaluation = std::move(outcome.evaluation);
    const Evaluation& e = *m_evaluation;
    if (m_test.m_source == kSourceSolar) {
        const FluxInterval& pair = e.fluxPair;
        // A Moon or Cas A calculation leaves the segment of an earlier solar one here;
        // CurrentFluxSpectrum therefore checks the evaluation's source before using it.
        m_lastSolarSegment =
            SolarSegment{{static_cast<double>(pair.lowMHz), e.fluxLowSfu * 1.0},
                         {static_cast<double>(pair.highMHz), e.fluxHighSfu * 1.0},
                         static_cast<double>(m_test.m_frequency),
                         e.result.solarFluxSfu,
                         e.input.fluxSource && !e.input.fluxFileTime.empty()
                             ? std::string(StationName(e.input.fluxSource->station))
                             : std::string("typed flux")};
    }
    emit calculated();
}

// Passes the rise through its displayed text, so that the member, the field and m_measuredDelta
// agree when Calculate compares them. The text is set directly in its own field, which leaves
// other typed fields untouched.
void CQLRView::UseMeasuredNoiseRise(float yDb, const std::vector<float>& readingsDb,
                                    const QString& instrument) {
    const std::string shown = ShowDecimal(yDb);
    m_dialog.Get<QLineEdit>(idc::kNoiseDelta)->setText(QString::fromStdString(shown));
    m_test.m_noiseDelta = ReadDecimal(shown).value_or(yDb);
    m_measuredDelta = m_test.m_noiseDelta;
    m_measuredReadings = readingsDb;
    m_measuredInstrument = instrument.toStdString();
    // Cycles of an earlier measurement must not be attached to these readings.
    m_measuredCycles.clear();
    PostStatus("Noise rise measured: " + shown + " dB from " + std::to_string(readingsDb.size()) +
               " readings (" + instrument.toStdString() + ") ");
}

void CQLRView::UseCycles(float yDb, const std::vector<float>& readingsDb, const QString& instrument,
                         const std::vector<OnOffCycle>& cycles) {
    // This call clears the cycles, so they have to be stored after it.
    UseMeasuredNoiseRise(yDb, readingsDb, instrument);
    m_measuredCycles = cycles;
}

// After a refusal the text opens with the reason, followed by the figures of the earlier
// calculation if there is one. With neither a refusal nor an evaluation the result is empty.
std::string CQLRView::CalculationDetails() const {
    std::string text;
    if (!m_refusal.empty()) {
        text = "The last Calculate was refused: " + m_refusal + "\n";
        text += m_evaluation ? "The figures below are those of the calculation before it, for "
                               "the setup they list.\n\n"
                             : "";
    }
    return m_evaluation ? text + CalculationDetailsText(*m_evaluation) : text;
}

FluxSpectrum CQLRView::CurrentFluxSpectrum() const {
    // The power law and the marker belong to the evaluation they came from: shown over the
    // observatory and the file (issue, day) whose values it used, or, for typed flux, only
    // while no file is shown; never over another observatory's values.
    std::optional<SolarSegment> segment;
    if (m_lastSolarSegment && m_evaluation && m_evaluation->input.setup.m_source == kSourceSolar) {
        const std::optional<FluxSource>& used = m_evaluation->input.fluxSource;
        const std::optional<FluxSource>& shown = m_flux.m_fluxSource;
        // When this is false, `used` holds a value, which the station branch below relies on to
        // dereference it.
        const bool typed = !used || m_evaluation->input.fluxFileTime.empty();
        if (typed ? m_flux.LastParsedText().empty()
                  : shown && used->station == m_test.m_station && used->issued == shown->issued &&
                        used->dayNumber == shown->dayNumber) {
            segment = m_lastSolarSegment;
        }
    }
    return BuildFluxSpectrum(m_flux.LastParsedText(), m_test.m_station, segment,
                             m_flux.LastRadioDay());
}

// Yellow behind the two flux fields of the interval, white behind the others.
void CQLRView::HighlightFluxInterval(std::int32_t interval) {
    // The interval counts from 1 while the fields count from 0: interval 3 colours indexes 2 and
    // 3.
    for (std::int32_t i = 0; i < kFluxCount; ++i) {
        const bool used = i == interval - 1 || i == interval;
        m_fluxEdits[static_cast<std::size_t>(i)]->SetBackgroundColor(used ? colours::kLightYellow
                                                                          : colours::kWhite);
    }
}

} // namespace qlr
