#include "details.h"

#include "c_format.h"
#include "conversions.h"
#include "flux_interval.h"

namespace qlr {
namespace {

const char* SourceWord(std::int32_t source) {
    return source == kSourceMoon ? "Moon" : source == kSourceCassA ? "Cas-A" : "Sun";
}

} // namespace

std::string CalculationDetailsText(const Evaluation& e) {
    const TestSetup& setup = e.input.setup;
    std::string text;
    const auto line = [&text](const std::string& l) { text += l + "\n"; };
    line(std::string("Source: ") + SourceWord(setup.m_source));
    line("G/T = " + ShowDecimal(e.gt) + " dB/K");
    line(UncertainFigureLine(e.gt, e.judged.budget));
    line("Beam factor = " + ShowDecimal(e.result.beamFactor));
    if (setup.m_source == kSourceSolar) {
        const FluxInterval pair = FluxIntervalPair(e.fluxInterval);
        line(FormatC("Flux interval = %d: %d sfu at %d MHz and %d sfu at %d MHz", e.fluxInterval,
                     e.fluxLowSfu, pair.lowMHz, e.fluxHighSfu, pair.highMHz));
        if (!e.input.fluxFileTime.empty()) {
            line("NOAA file time =" + e.input.fluxFileTime);
        }
    }
    if (setup.m_source == kSourceCassA) {
        line(FormatC("Year = %d", e.input.year));
    }
    line("");
    line("Steps");
    for (const GtStep& step : e.result.steps) {
        line(std::string(StepName(step.id)) + " = " + FormatC("%.10g", step.value));
    }
    line("");
    for (const std::string& l : JudgementLines(e.judged)) {
        line(l);
    }
    return text;
}

} // namespace qlr
