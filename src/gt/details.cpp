/*
 * Turns a finished Evaluation into the plain-text report of a calculation. Each helper builds the
 * lines of one topic and returns none when the evaluation holds nothing on it, so
 * CalculationDetailsText can append their results without testing first. Nothing is computed anew
 * beyond a few differences in dB. Numbers go through FormatC or ShowDecimal, which keep the
 * decimal point whatever the process locale is.
 */
#include "details.h"

#include "c_format.h"
#include "civil_time.h"
#include "conversions.h"
#include "flux_interval.h"
#include "utf8_text.h"

namespace qlr {
namespace {

// A source other than the Moon or Cas-A is reported as the Sun, so a new source needs its own word
// here.
const char* SourceWord(std::int32_t source) {
    return source == kSourceMoon ? "Moon" : source == kSourceCassA ? "Cas-A" : "Sun";
}

} // namespace

std::vector<std::string> FluxSourceLines(const Evaluation& e) {
    std::vector<std::string> lines;
    if (!e.input.fluxSource) {
        return lines;
    }
    const FluxSource& source = *e.input.fluxSource;
    // A day number is what marks the source as radio data; without one it is described as current
    // indices.
    const bool radio = source.dayNumber.has_value();
    lines.push_back(std::string("Flux source = NOAA ") +
                    (radio ? "solar radio data" : "current indices") + ", issued " + source.issued);
    // An index outside the table gives an empty name instead of a read past its end.
    const char* station =
        source.station >= 0 && source.station < kStationCount ? kStationNames[source.station] : "";
    if (radio && source.observedUtc) {
        lines.push_back("Flux day = " + DayText(*source.dayNumber) + ", " + station +
                        ", observed " + UtcMinuteText(*source.observedUtc));
    }
    // Interval 0 means none, so 1 stands in to give the lookup a real interval; the result is used
    // only when fluxInterval is not 0.
    const FluxInterval interval = FluxIntervalPair(e.fluxInterval ? e.fluxInterval : 1);
    if (e.fluxInterval &&
        (e.fluxPair.lowIndex != interval.lowIndex || e.fluxPair.highIndex != interval.highIndex)) {
        // The pair used differs from the interval's own, and the line names the frequency without
        // a value. Zero or less counts as no value. The low end is tested first, so if both lack
        // one, only the low frequency is named.
        const bool lowMissing = e.input.fluxSfu[static_cast<std::size_t>(interval.lowIndex)] <= 0;
        lines.push_back(FormatC(
            "Flux pair = %d and %d MHz (the observation has no value at %d MHz)", e.fluxPair.lowMHz,
            e.fluxPair.highMHz, lowMissing ? interval.lowMHz : interval.highMHz));
    }
    if (e.fluxAgeHours) {
        lines.push_back(FormatC("Flux age = %.1f hours at the test", *e.fluxAgeHours));
    }
    // A single observatory has nothing to be compared with, so the list appears from two on.
    if (e.observatoryFlux.size() > 1) {
        std::string figures;
        for (const ObservatoryAtFrequency& o : e.observatoryFlux) {
            if (!figures.empty()) {
                figures += ", ";
            }
            figures += kStationNames[o.station];
            figures += FormatC(" %.1f", o.fluxSfu);
        }
        lines.push_back(FormatC("Flux at %d MHz by observatory = ", e.input.setup.m_frequency) +
                        figures + " sfu");
    }
    return lines;
}

std::vector<std::string> SkyLines(const Evaluation& e) {
    std::vector<std::string> lines;
    if (!e.input.sky) {
        return lines;
    }
    const SkyFigures& sky = *e.input.sky;
    lines.push_back(FormatC("Sky: azimuth %.2f deg, elevation %.2f deg (refracted %.2f deg)",
                            sky.azimuthDeg, sky.elevationDeg, sky.elevationRefractedDeg));
    if (e.input.setup.m_source == kSourceMoon) {
        lines.push_back(FormatC("Moon: illuminated fraction %.4f, distance %.0f km, diameter "
                                "%.4f deg",
                                sky.moonFraction, sky.moonDistanceKm, sky.moonDiameterDeg));
    }
    // For a solar test the Sun is the source itself, so a separation from it would say nothing.
    if (e.input.setup.m_source != kSourceSolar) {
        lines.push_back(FormatC("Sun separation = %.1f deg", sky.sunSeparationDeg));
    }
    if (!sky.computed.empty()) {
        std::string which;
        // The separator goes before each name except the first, which leaves no trailing comma.
        for (const std::string& c : sky.computed) {
            if (!which.empty()) {
                which += ", ";
            }
            which += c;
        }
        lines.push_back("From the sky: " + which);
    }
    // The bracket shows the change against the reported G/T, with its sign forced: 20.5 against
    // 20.25 gives "(+0.25 dB)". Both floats are widened before subtracting.
    if (e.moonDayDiameterGt) {
        lines.push_back("G/T with the Moon's diameter on the day = " +
                        ShowDecimal(*e.moonDayDiameterGt) + " dB/K" +
                        FormatC(" (%+.2f dB)", static_cast<double>(*e.moonDayDiameterGt) -
                                                   static_cast<double>(e.gt)));
    }
    return lines;
}

// The decision rule is joined on after formatting, so a percent sign in it would be printed as it
// stands and not read as a conversion.
std::vector<std::string> ConformityLines(const Evaluation& e) {
    if (!e.conformity) {
        return {};
    }
    return {FormatC("Conformity: %s the required G/T of %g dB/K; decision rule: ",
                    DecisionWords(e.conformity->decision), e.conformity->requiredGt) +
            kDecisionRule};
}

// Gives two lines or none: the G/T with its difference, then the surface conditions and path loss
// behind it, set against the fixed loss.
std::vector<std::string> GasLines(const Evaluation& e) {
    if (!e.gases) {
        return {};
    }
    const GasJudgement& g = *e.gases;
    return {"G/T with the gases of P.676 = " + ShowDecimal(g.gt) + " dB/K" +
                FormatC(" (%+.2f dB)", g.differenceDb),
            FormatC("Gases (%s) = %.4f dB/km at the surface (%.1f hPa, %.1f C, %.2f g/m3), "
                    "%.3f dB along the path at %.3g degrees against the fixed %.3f dB",
                    GasJudgement::kModel, g.specific.TotalDbPerKm(), g.pressureHpa, g.temperatureC,
                    g.waterVapourGm3, g.slantDb, g.elevationDeg, g.fixedLossDb)};
}

std::vector<std::string> FluxPairLines(const Evaluation& e) {
    std::vector<std::string> lines;
    if (e.input.setup.m_source != kSourceSolar) {
        return lines;
    }
    // The two lines are independent: this one names the rule when the figure itself used the pair
    // around the frequency, the next gives the alternative figure when the evaluation carries one.
    if (e.input.fluxPairRule == FluxPairRule::kBracketing) {
        lines.push_back(FormatC("Flux pair rule = around the frequency (%d and %d MHz)",
                                e.fluxPair.lowMHz, e.fluxPair.highMHz));
    }
    if (const auto& b = e.fluxBracketing) {
        lines.push_back(FormatC("G/T with the flux pair around f (%d and %d MHz) = ",
                                b->pair.lowMHz, b->pair.highMHz) +
                        ShowDecimal(b->gt) + " dB/K" + FormatC(" (%+.2f dB)", b->differenceDb));
    }
    return lines;
}

// Five significant digits, so a large value turns to exponent form: 123456 Jy is written
// 1.2346e+05.
std::string SefdLine(const Sefd& sefd) {
    return FormatC("SEFD = %.5g Jy (%.2f dBJy) \u00b1 %.2f dB", sefd.jy, sefd.dbJy,
                   sefd.expandedDb);
}

// The order of the calls below is the order of the report: result, setup, source-specific lines,
// comparisons, then the steps and the judgement, each of these last two after a blank line.
std::string CalculationDetailsText(const Evaluation& e) {
    const TestSetup& setup = e.input.setup;
    std::string text;
    // Ends each entry with a newline, so the helpers' strings must come without one.
    const auto line = [&text](const std::string& l) { text += l + "\n"; };
    line(std::string("Source: ") + SourceWord(setup.m_source));
    line(UncertainFigureLine(e.gt, e.judged.budget));
    if (e.sefd) {
        line(SefdLine(*e.sefd));
    }
    // Which setup the figures belong to.
    std::string inputs = FormatC("Setup: %d MHz, elevation %d deg, noise rise ", setup.m_frequency,
                                 setup.m_elevation);
    inputs += ShowDecimal(setup.m_noiseDelta);
    // With several readings the setup's noise rise is shown as their mean, followed by the
    // readings themselves.
    if (e.input.noiseDeltasDb.size() > 1) {
        inputs += " (the mean of ";
        for (std::size_t i = 0; i < e.input.noiseDeltasDb.size(); ++i) {
            inputs += (i ? ", " : "") + ShowDecimal(e.input.noiseDeltasDb[i]);
        }
        inputs += ")";
    }
    // The temporary string behind c_str() lives until the end of this statement, long enough for
    // FormatC to copy its text.
    inputs += FormatC(" dB, %s %s m",
                      setup.m_antennaType == kAntennaCassegrain ? "Cassegrain" : "prime focus",
                      ShowDecimal(setup.m_antennaSize).c_str());
    if (setup.m_source == kSourceMoon) {
        inputs += ", Moon fraction " + ShowDecimal(setup.m_moonFraction);
    }
    if (!setup.m_antennaId.empty()) {
        inputs += ", antenna " + Utf8Text(setup.m_antennaId);
    }
    line(inputs);
    line("Beam factor = " + ShowDecimal(e.result.beamFactor));
    if (setup.m_source == kSourceSolar) {
        // This is the pair the evaluation used, which need not be the interval's own;
        // FluxSourceLines below explains a difference when the flux source is known.
        const FluxInterval& pair = e.fluxPair;
        line(FormatC("Flux interval = %d: %d sfu at %d MHz and %d sfu at %d MHz", e.fluxInterval,
                     e.fluxLowSfu, pair.lowMHz, e.fluxHighSfu, pair.highMHz));
        if (!e.input.fluxFileTime.empty()) {
            line("NOAA file time =" + e.input.fluxFileTime);
        }
        for (const std::string& l : FluxSourceLines(e)) {
            line(l);
        }
    }
    if (setup.m_source == kSourceCassA) {
        line(FormatC("Year = %d", e.input.year));
    }
    for (const std::string& l : SkyLines(e)) {
        line(l);
    }
    for (const std::string& l : FluxPairLines(e)) {
        line(l);
    }
    for (const std::string& l : GasLines(e)) {
        line(l);
    }
    for (const std::string& l : ConformityLines(e)) {
        line(l);
    }
    line("");
    line("Steps");
    // Ten significant digits, against the six of ShowDecimal, let a reader follow the computation
    // by hand without rounding building up between steps.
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
