#include "gt_command.h"

#include "cli_support.h"
#include "evaluation_json.h"
#include "flux/flux_file.h"
#include "gt/c_format.h"
#include "gt/conversions.h"
#include "gt/details.h"
#include "gt/flux_interval.h"
#include "gt/messages.h"
#include "gt_evaluation.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "report/test_report.h"
#include "report/utc_stamp.h"
#include "sky_input.h"
#include "system/clock.h"
#include "system/system.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

namespace qlr::cli {

int RunCloseOut(const std::string& file) {
    const std::string utc = UtcNow().Text();
    const RecordLine closing = [&utc](int, std::int64_t) { return CloseOutRecordLine(utc); };
    const FileWrite written = AppendToFile(system::Utf8Path(file), FormulaAppendix(), &closing);
    if (!written.ok) {
        throw FileError("cannot write " + file + ": " + written.reason);
    }
    return kExitOk;
}

EvaluationContext GtContext(const GtOptions& o) {
    EvaluationContext context;
    context.onLowElevation = [] {
        std::cerr << "quillary-cli: warning: " << msg::kLowElevation << '\n';
    };
    context.testTimeUtc = SystemClock().NowUtcSeconds();
    if (!o.time.empty()) {
        context.testTimeUtc = ParseUtcTime(o.time);
        if (!context.testTimeUtc) {
            throw UsageError("--time: '" + o.time +
                             "' is not a UTC time such as 2026-12-16T14:05:00Z");
        }
    }
    if (!o.fluxUncertainty.empty()) {
        context.fluxUncertaintyPercent =
            ParseDecimalOption("--flux-uncertainty", o.fluxUncertainty);
        if (*context.fluxUncertaintyPercent < 0) {
            throw UsageError("--flux-uncertainty: '" + o.fluxUncertainty +
                             "' is not a percentage of 0 or more");
        }
    }
    return context;
}

void ReportGt(const GtOptions& o, const Evaluation& e) {
    if (!o.report.empty() && e.input.testTimeUtc) {
        // The test's time, as batch writes a row's: its sky and flux belong to it.
        const UtcStamp stamp = UtcAt(*e.input.testTimeUtc);
        AppendEntryToReport(o.report, TestEntry(e, stamp.Text()), e, stamp.Text());
    }
}

nlohmann::ordered_json GtJson(const GtEvaluation& evaluated) {
    const Evaluation& e = evaluated.evaluation;
    const TestSetup& setup = e.input.setup;
    const GtResult& result = e.result;
    const std::int32_t source = setup.m_source;
    nlohmann::ordered_json out;
    out["source"] = SourceOption(source);
    out["gt"] = FloatJson(e.gt);
    out["gt_display"] = ShowDecimal(e.gt);
    out["beam_factor"] = FloatJson(result.beamFactor);
    if (source == kSourceSolar) {
        const FluxInterval& pair = e.fluxPair;
        out["flux_interval"] = e.fluxInterval;
        out["flux_sfu"] = {{"low_mhz", pair.lowMHz},
                           {"low", e.fluxLowSfu},
                           {"high_mhz", pair.highMHz},
                           {"high", e.fluxHighSfu}};
        if (evaluated.fluxFromFile) {
            out["flux_time_stamp"] = Latin1ToUtf8(e.input.fluxFileTime);
            out["station"] = words::kStations[setup.m_station];
            out["flux_source"] = JsonOf([&](JsonSink& j) { WriteFluxSource(j, e); });
        }
    }
    if (source == kSourceCassA) {
        out["year"] = e.input.year;
    }
    if (e.input.sky) {
        out["sky"] = JsonOf([&](JsonSink& j) { WriteSky(j, *e.input.sky, e.moonDayDiameterGt); });
    }
    if (e.moonDayDiameterGt) {
        out["moon_day_diameter"] = {
            {"diameter_deg", DoubleJson(e.input.sky->moonDiameterDeg)},
            {"gt", FloatJson(*e.moonDayDiameterGt)},
            {"gt_display", ShowDecimal(*e.moonDayDiameterGt)},
            {"difference_db",
             DoubleJson(static_cast<double>(*e.moonDayDiameterGt) - static_cast<double>(e.gt))}};
    }
    out["atmosphere"] = JsonOf([&](JsonSink& j) { WriteGases(j, e.gases); });
    out["conformity"] = JsonOf([&](JsonSink& j) { WriteConformity(j, e.conformity); });
    out["sefd"] = JsonOf([&](JsonSink& j) { WriteSefd(j, e.sefd); });
    if (source == kSourceSolar) {
        out["flux_pair_rule"] = kFluxPairRuleNames[static_cast<std::size_t>(e.input.fluxPairRule)];
        out["flux_bracketing"] =
            JsonOf([&](JsonSink& j) { WriteFluxBracketing(j, e.fluxBracketing); });
    }
    out["steps"] = JsonOf([&](JsonSink& j) { WriteSteps(j, result); });
    AddJudgement(out, e.judged);
    return out;
}

std::string GtText(const GtEvaluation& evaluated) {
    const Evaluation& e = evaluated.evaluation;
    const TestSetup& setup = e.input.setup;
    const std::int32_t source = setup.m_source;
    std::ostringstream text;
    text << "G/T = " << ShowDecimal(e.gt) << " dB/K\n";
    text << UncertainFigureLine(e.gt, e.judged.budget) << '\n';
    if (e.sefd) {
        text << SefdLine(*e.sefd) << '\n';
    }
    text << "Source = " << SourceLabel(source) << '\n';
    text << "Beam factor = " << ShowDecimal(e.result.beamFactor) << '\n';
    if (source == kSourceSolar) {
        // The pair actually used: an observation without a value of the interval's own pair
        // takes the nearest on each side.
        const FluxInterval& pair = e.fluxPair;
        text << FormatC("Flux interval = %d (%d and %d MHz)\n", e.fluxInterval, pair.lowMHz,
                        pair.highMHz);
        text << FormatC("Flux at %d MHz = %d sfu\n", pair.lowMHz, e.fluxLowSfu);
        text << FormatC("Flux at %d MHz = %d sfu\n", pair.highMHz, e.fluxHighSfu);
        if (evaluated.fluxFromFile) {
            text << "Flux file time = " << e.input.fluxFileTime << '\n';
            text << "Station = " << StationName(setup.m_station) << '\n';
            for (const std::string& line : FluxSourceLines(e)) {
                text << line << '\n';
            }
        }
    }
    if (source == kSourceCassA) {
        text << "Year = " << e.input.year << '\n';
    }
    for (const auto& lines : {FluxPairLines(e), SkyLines(e), GasLines(e), ConformityLines(e)}) {
        for (const std::string& line : lines) {
            text << line << '\n';
        }
    }
    for (const GtStep& step : e.result.steps) {
        text << StepName(step.id) << " = " << FormatC("%.10g", step.value) << '\n';
    }
    for (const std::string& line : JudgementLines(e.judged)) {
        text << line << '\n';
    }
    return text.str();
}

int RunGt(const GtOptions& o) {
    const GtEvaluation evaluated = EvaluateGt(o, GtContext(o));
    ReportGt(o, evaluated.evaluation);
    if (o.json) {
        std::cout << JsonText(GtJson(evaluated)) << '\n';
    } else {
        std::cout << GtText(evaluated);
    }
    return kExitOk;
}

} // namespace qlr::cli
