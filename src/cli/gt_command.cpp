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
#include "report/clock.h"
#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "report/test_report.h"
#include "report/utc_stamp.h"
#include "sky_input.h"
#include "system/system.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

namespace qlr::cli {

void AddGtCommand(CLI::App& app, GtOptions& o) {
    CLI::App* gt = app.add_subcommand("gt", "Compute the G/T of an antenna from one measurement");
    gt->add_option("--source", o.source, "sun, moon or cass-a")->required()->type_name("SOURCE");
    gt->add_option("--delta", o.delta,
                   "Noise rise from cold sky to the source (dB); several readings separated by "
                   "commas give their mean G/T and its type A uncertainty")
        ->required()
        ->type_name("DB");
    gt->add_option("--antenna", o.antenna, "prime or cassegrain")
        ->type_name("TYPE")
        ->capture_default_str();
    gt->add_option("--size", o.size, "Antenna diameter (m)")
        ->type_name("METRES")
        ->capture_default_str();
    gt->add_option("--elevation", o.elevation,
                   "Elevation of the antenna (degrees; with --site: from the sky)")
        ->type_name("DEGREES")
        ->capture_default_str()
        ->each([&o](const std::string&) { o.elevationGiven = true; });
    gt->add_option("--frequency", o.frequency, "Test frequency (MHz)")
        ->type_name("MHZ")
        ->capture_default_str();
    gt->add_option("--moon-fraction", o.moonFraction,
                   "Illuminated fraction of the Moon, 0..1 (with --site: from the sky)")
        ->type_name("F")
        ->capture_default_str()
        ->each([&o](const std::string&) { o.moonFractionGiven = true; });
    gt->add_option("--site", o.site,
                   "The station: LAT,LON[,HEIGHT_M] (degrees, east positive; metres): the "
                   "elevation and the Moon's fraction come from the sky at --time")
        ->type_name("LAT,LON[,HEIGHT]");
    gt->add_option("--bf-prime", o.bfPrime, "Beam factor of a prime-focus antenna")
        ->type_name("X")
        ->capture_default_str();
    gt->add_option("--bf-cass", o.bfCass, "Beam factor of a Cassegrain antenna")
        ->type_name("X")
        ->capture_default_str();
    CLI::Option* flux =
        gt->add_option("--flux", o.flux,
                       "Solar flux (sfu) at 1415,2695,2800,4995,8800,15400 MHz; an empty "
                       "item or \"no data\" is missing")
            ->type_name("A,B,C,D,E,F");
    CLI::Option* fluxFile =
        gt->add_option("--flux-file", o.fluxFile,
                       "Take the flux from a NOAA file: current indices, or solar radio data "
                       "(7 or 45 days)")
            ->type_name("FILE");
    flux->excludes(fluxFile);
    gt->add_option("--station", o.station,
                   "Observatory for --flux-file: learmonth, san-vito, sag-hill, penticton, "
                   "palehua, or nearest (solar radio data: the observation nearest the test)")
        ->type_name("NAME")
        ->capture_default_str();
    gt->add_option("--flux-day", o.fluxDay,
                   "Day of a solar radio data file to take (default: the day of --time)")
        ->type_name("YYYY-MM-DD");
    gt->add_option("--time", o.time,
                   "UTC time of the test, e.g. 2026-12-16T14:05:00Z (default: now): the flux's "
                   "day and age")
        ->type_name("ISO8601");
    gt->add_option("--year", o.year, "Year for the Cass-A flux decline (default: this year, UTC)")
        ->type_name("YYYY");
    gt->add_flag("--json", o.json, "Print one JSON object instead of text");
    gt->add_option("--report", o.report,
                   "Also add this test to the report FILE (created with its header when new)")
        ->type_name("FILE");
    gt->add_option("--flux-uncertainty", o.fluxUncertainty,
                   "Standard uncertainty of the source's flux density, percent (defaults: Sun "
                   "10, Moon 4.34, Cas-A 5)")
        ->type_name("PERCENT");
    gt->add_option("--antenna-id", o.antennaId, "Antenna under test, for --report")
        ->type_name("TEXT");
    gt->add_option("--polarization", o.polarization, "rhcp or lhcp, for --report")
        ->type_name("POL");
    gt->add_option("--transmitter", o.transmitter, "on, off or none, for --report")
        ->type_name("STATE");
}

void AddCloseOutCommand(CLI::App& app, std::string& file) {
    CLI::App* closeOut =
        app.add_subcommand("close-out", "Append the formula appendix to a report and end it");
    closeOut->add_option("FILE", file, "The report file (.qrp)")->required();
}

int RunCloseOut(const std::string& file) {
    const std::string utc = UtcNow().Text();
    const RecordLine closing = [&utc](int) { return CloseOutRecordLine(utc); };
    const FileWrite written = AppendToFile(system::Utf8Path(file), FormulaAppendix(), &closing);
    if (!written.ok) {
        throw FileError("cannot write " + file + ": " + written.reason);
    }
    return kExitOk;
}

int RunGt(const GtOptions& o) {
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
    if (!o.report.empty() && o.delta.find(',') != std::string::npos) {
        throw UsageError("--delta: '" + o.delta +
                         "': a report entry takes one reading; add the readings one by one");
    }
    const GtEvaluation evaluated = EvaluateGt(o, context);
    const Evaluation& e = evaluated.evaluation;
    const TestSetup& setup = e.input.setup;
    const GtResult& result = e.result;
    const std::int32_t source = setup.m_source;
    const std::int32_t year = e.input.year;
    const bool fromFile = evaluated.fluxFromFile;
    const std::string& fluxTimeStamp = e.input.fluxFileTime;

    if (!o.report.empty()) {
        const std::string utc = UtcNow().Text();
        AppendEntryToReport(o.report, TestEntry(e, utc), e, utc);
    }

    if (o.json) {
        nlohmann::ordered_json out;
        out["source"] = SourceOption(source);
        out["gt"] = FloatJson(e.gt);
        out["gt_display"] = ShowDecimal(e.gt);
        out["beam_factor"] = FloatJson(result.beamFactor);
        if (source == kSourceSolar) {
            const FluxInterval pair = FluxIntervalPair(e.fluxInterval);
            out["flux_interval"] = e.fluxInterval;
            out["flux_sfu"] = {{"low_mhz", pair.lowMHz},
                               {"low", e.fluxLowSfu},
                               {"high_mhz", pair.highMHz},
                               {"high", e.fluxHighSfu}};
            if (fromFile) {
                out["flux_time_stamp"] = Latin1ToUtf8(fluxTimeStamp);
                out["station"] = kStationOptionNames[setup.m_station];
                out["flux_source"] = FluxSourceJson(e);
            }
        }
        if (source == kSourceCassA) {
            out["year"] = year;
        }
        if (e.input.sky) {
            out["sky"] = SkyJson(*e.input.sky);
        }
        if (e.moonDayDiameterGt) {
            out["moon_day_diameter"] = {
                {"diameter_deg", DoubleJson(e.input.sky->moonDiameterDeg)},
                {"gt", FloatJson(*e.moonDayDiameterGt)},
                {"gt_display", ShowDecimal(*e.moonDayDiameterGt)},
                {"difference_db", DoubleJson(static_cast<double>(*e.moonDayDiameterGt) -
                                             static_cast<double>(e.gt))}};
        }
        out["steps"] = StepsJson(result);
        AddJudgement(out, e.judged);
        std::cout << JsonText(out) << '\n';
        return kExitOk;
    }

    std::ostringstream text;
    text << "G/T = " << ShowDecimal(e.gt) << " dB/K\n";
    text << UncertainFigureLine(e.gt, e.judged.budget) << '\n';
    text << "Source = " << SourceLabel(source) << '\n';
    text << "Beam factor = " << ShowDecimal(result.beamFactor) << '\n';
    if (source == kSourceSolar) {
        const FluxInterval pair = FluxIntervalPair(e.fluxInterval);
        text << FormatC("Flux interval = %d (%d and %d MHz)\n", e.fluxInterval, pair.lowMHz,
                        pair.highMHz);
        text << FormatC("Flux at %d MHz = %d sfu\n", pair.lowMHz, e.fluxLowSfu);
        text << FormatC("Flux at %d MHz = %d sfu\n", pair.highMHz, e.fluxHighSfu);
        if (fromFile) {
            text << "Flux file time = " << fluxTimeStamp << '\n';
            text << "Station = " << StationName(setup.m_station) << '\n';
            for (const std::string& line : FluxSourceLines(e)) {
                text << line << '\n';
            }
        }
    }
    if (source == kSourceCassA) {
        text << "Year = " << year << '\n';
    }
    for (const std::string& line : SkyLines(e)) {
        text << line << '\n';
    }
    for (const GtStep& step : result.steps) {
        text << StepName(step.id) << " = " << FormatC("%.10g", step.value) << '\n';
    }
    for (const std::string& line : JudgementLines(e.judged)) {
        text << line << '\n';
    }
    std::cout << text.str();
    return kExitOk;
}

} // namespace qlr::cli
