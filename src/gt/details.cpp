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

std::string CalculationDetailsText(const TestSetup& setup, const ComputationState& state,
                                   std::int32_t year, const std::string& fluxFileTime,
                                   std::optional<std::int64_t> testTimeUtc,
                                   const SourceFluxUncertainty& uncertainty) {
    const GtResult result = ComputeGt(setup, state, year);
    const Judged judged =
        Judge(setup, year, result, {result.gt}, uncertainty.For(setup.m_source),
              setup.m_source == kSourceSolar ? fluxFileTime : std::string(), testTimeUtc);
    std::string text;
    const auto line = [&text](const std::string& l) { text += l + "\n"; };
    line(std::string("Source: ") + SourceWord(setup.m_source));
    line("G/T = " + ShowDecimal(result.gt) + " dB/K");
    line(UncertainFigureLine(result.gt, judged.budget));
    line("Beam factor = " + ShowDecimal(result.beamFactor));
    if (setup.m_source == kSourceSolar) {
        const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
        line(FormatC("Flux interval = %d: %d sfu at %d MHz and %d sfu at %d MHz",
                     state.m_fluxInterval,
                     state.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)], pair.lowMHz,
                     state.m_fluxValue[static_cast<std::size_t>(pair.highIndex)], pair.highMHz));
        if (!fluxFileTime.empty()) {
            line("NOAA file time =" + fluxFileTime);
        }
    }
    if (setup.m_source == kSourceCassA) {
        line(FormatC("Year = %d", year));
    }
    line("");
    line("Steps");
    for (const GtStep& step : result.steps) {
        line(std::string(step.name) + " = " + FormatC("%.10g", step.value));
    }
    line("");
    for (const std::string& l : JudgementLines(judged)) {
        line(l);
    }
    return text;
}

} // namespace qlr
