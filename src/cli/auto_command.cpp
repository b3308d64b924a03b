/*
 * Measures the power rise of a source by pointing an antenna on and off it, then computes G/T from
 * the mean rise. RunAuto turns the option texts into addresses, a plan and a trial evaluation
 * before it opens a connection. It then sets up the analyser, lets RunOnOff carry out the cycles,
 * and feeds their rises back into the evaluation as option texts. Stop signals are caught only
 * around RunOnOff, and a stopped or failed run leaves before the report is reached.
 */
#include "auto_command.h"

#include "cli_support.h"
#include "evaluation_json.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/measured_rise.h"
#include "gt/utf8_text.h"
#include "hands_free/on_off_run.h"
#include "instrument/tcp_transport.h"
#include "peer_options.h"
#include "report/report_record.h"
#include "rotator/rotator.h"
#include "sky_input.h"
#include "system/system.h"
#include "system/tcp_connection.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>

namespace qlr::cli {
namespace {

// Zero is refused unless zeroAllowed is set, as it is for the settling time, where 0 means no
// wait.
double PositiveOption(const char* option, const std::string& text, bool zeroAllowed = false) {
    const double value = ParseDecimalOption(option, text);
    if (value < 0 || (value == 0 && !zeroAllowed)) {
        throw UsageError(std::string(option) + ": '" + Excerpt(text) + "' is not " +
                         (zeroAllowed ? "0 or more" : "above 0"));
    }
    return value;
}

// Empty deadband and azimuth texts leave the plan's own defaults in place. beamwidthDeg is not set
// here: RunAuto fills it in after the trial evaluation, before the plan is used.
hands_free::Plan PlanOfOptions(const AutoOptions& o) {
    hands_free::Plan plan;
    plan.cycles = ParseIntegerOption("--cycles", o.cycles);
    if (plan.cycles < 1 || plan.cycles > 1000) {
        throw UsageError("--cycles: '" + o.cycles + "' is not from 1 to 1000");
    }
    plan.readings = ReadingsOption(o.readings);
    plan.offBeamwidths = PositiveOption("--off-beamwidths", o.offBeamwidths);
    if (!o.deadbandDeg.empty()) {
        plan.deadbandDeg = PositiveOption("--deadband-deg", o.deadbandDeg);
    }
    if (!o.azimuthRange.empty()) {
        plan.azimuthRange = rotator::ParseAzimuthRange(o.azimuthRange);
        if (!plan.azimuthRange) {
            throw UsageError("--azimuth-range: '" + Excerpt(o.azimuthRange) +
                             "' is not two numbers MIN,MAX with MIN below MAX, e.g. -180,180");
        }
    }
    plan.settleS = PositiveOption("--settle-s", o.settleS, true);
    plan.moveTimeoutS = PositiveOption("--move-timeout-s", o.moveTimeoutS);
    return plan;
}

void Connect(system::TcpConnection& connection, const char* what, const std::string& text,
             const Address& address, int timeoutMs) {
    std::string error;
    if (!connection.Connect(address.host, address.port, timeoutMs, error)) {
        throw FileError(std::string(what) + " " + text + ": " + error);
    }
}

// The pointing error is also given as a share of the beam: 0.05 deg with a beamwidth of 0.5 deg
// prints 0.10. beamwidthDeg must not be 0.
std::string CycleLine(int number, const OnOffCycle& c, const char* unit, double beamwidthDeg) {
    return FormatC("Cycle %d %s: source azimuth %.3f, elevation %.3f deg; on %.3f %s, off "
                   "%.3f %s (%s); rise %.4f dB; pointing within %.4f deg (%.2f beamwidths), "
                   "%d re-pointings",
                   number, UtcSecondText(c.utc).c_str(), c.source.azimuthDeg, c.source.elevationDeg,
                   c.onDbm, unit, c.offDbm, unit, c.offSide, c.riseDb, c.onErrorMaxDeg,
                   c.onErrorMaxDeg / beamwidthDeg, c.repoints);
}

} // namespace

int RunAuto(const AutoOptions& o) {
    const Address rotatorAt = AddressOf("--rotator", o.rotator, rotator::kDefaultPort);
    const Address analyserAt = AddressOf("--instrument", o.instrument, instrument::kDefaultPort);
    const instrument::Commands commands = CommandsOfOptions(o.preset, o.setup, o.query);
    const std::int32_t timeoutMs = TimeoutOption(o.timeoutMs);
    hands_free::Plan plan = PlanOfOptions(o);
    const SiteOption site = ParseSite("--site", o.gt.site);

    // Every option checked before the antenna moves: the figure's options evaluated once
    // with a stand-in rise now (a source below the horizon, a flux file that does not
    // serve, a report field missing all end the run here).
    GtOptions trial = o.gt;
    trial.delta = "3";
    EvaluationContext quiet = GtContext(trial);
    // Silences the low-elevation callback for the trial; the final evaluation gets a fresh context
    // from GtContext.
    quiet.onLowElevation = [] {};
    const GtEvaluation tried = EvaluateGt(trial, quiet);
    // Of the trial only the setup, the beam factor and the air are used further; its figure is
    // dropped. setup refers into tried, which has to stay alive as long.
    const TestSetup& setup = tried.evaluation.input.setup;
    plan.beamwidthDeg = hands_free::BeamwidthDeg(tried.evaluation.result.beamFactor,
                                                 setup.m_frequency, setup.m_antennaSize);
    const std::int32_t source = setup.m_source;

    system::TcpConnection rotatorLine(rotator::kPeerName);
    system::TcpConnection analyserLine;
    Connect(rotatorLine, "rotator", o.rotator, rotatorAt, timeoutMs);
    Connect(analyserLine, "instrument", o.instrument, analyserAt, timeoutMs);
    instrument::TcpTransport rotatorTransport(rotatorLine);
    instrument::TcpTransport analyserTransport(analyserLine);
    rotator::RotctldRotator rotator(rotatorTransport, std::chrono::milliseconds(timeoutMs));
    // Ctrl+C ends a wait for the rotator at once; "S" then goes over a fresh connection.
    system::TcpConnection stopLine(rotator::kPeerName);
    // The first function is the stop test; the second opens the fresh connection and returns null
    // when that fails. It holds stopLine, rotatorAt and timeoutMs by reference, so it may be
    // called only while RunAuto runs.
    rotator.SetStop([] { return g_stopSignal != 0; },
                    [&](std::string& error) -> std::unique_ptr<instrument::Transport> {
                        if (!stopLine.Connect(rotatorAt.host, rotatorAt.port, timeoutMs, error)) {
                            return nullptr;
                        }
                        return std::make_unique<instrument::TcpTransport>(stopLine);
                    });
    instrument::Session analyser(analyserTransport, std::chrono::milliseconds(timeoutMs));
    std::string error;
    const std::optional<std::string> idn = analyser.Identify(error);
    // Both steps report through the same error text. They precede RunOnOff, so an analyser that
    // cannot be identified or set up ends the run before the first cycle.
    if (!idn || !analyser.Setup(commands, error)) {
        throw FileError("instrument " + o.instrument + ": " + error);
    }

    // A watt setup is labelled dBm, to match the onDbm and offDbm values printed beside it;
    // another unit keeps its own name.
    const char* unit = instrument::UnitName(
        commands.unit == instrument::Unit::kWatt ? instrument::Unit::kDbm : commands.unit);
    const bool progress = system::IsTerminal(stderr);
    std::ostream& lines = o.gt.json ? std::cerr : std::cout;
    // With JSON, standard output holds nothing but the document, so cycle lines go to stderr, and
    // only when that is a terminal.
    const bool showCycles = !o.gt.json || progress;
    if (!o.gt.json) {
        std::cout << "Instrument: " << *idn << '\n'
                  << FormatC("Beamwidth = %.4f deg, deadband %.4f deg, off the source by %g "
                             "beamwidths\n",
                             plan.beamwidthDeg, plan.Deadband(), plan.offBeamwidths)
                  << std::flush;
    }
    int done = 0;
    hands_free::Observer observer;
    observer.cycle = [&](const OnOffCycle& c) {
        if (showCycles) {
            lines << CycleLine(++done, c, unit, plan.beamwidthDeg) << '\n' << std::flush;
        }
    };
    if (progress) {
        observer.step = [](const std::string& step) { std::cerr << step << '\n'; };
    }
    // Pointed through the site's own air, the air the gases are judged in.
    const SurfaceAirInput air = tried.evaluation.input.air;
    // The place is computed anew for each time asked for, because the source moves across the sky
    // during the run.
    const hands_free::SourceAt sourceAt = [&site, source, air](double utc) {
        return SourcePlace(site, utc, source, air);
    };

    hands_free::WallClock surroundings([] { return g_stopSignal != 0; });
    // From here a stop signal is seen through g_stopSignal, which both the clock and the rotator
    // test, so the run can stop the antenna before it ends.
    CatchStopSignals();
    const hands_free::Outcome outcome =
        hands_free::RunOnOff(plan, sourceAt, rotator, analyser, commands, surroundings, observer);
    ReleaseStopSignals();
    // Taken before the outcome is judged, so the analyser's warnings appear after a stopped or
    // failed run too. The outcome's own warnings are printed only after a full run.
    for (const std::string& warning : analyser.TakeWarnings()) {
        std::cerr << "quillary-cli: warning: " << Printable(warning) << '\n';
    }
    // Tested before the error, so a stop that also left an error is reported as a stop.
    if (outcome.stopped) {
        std::cerr << "quillary-cli: stopped: "
                  << (outcome.antennaStopped
                          ? std::string("the antenna was told to stop")
                          : "the antenna could not be told to stop (" + outcome.stopError + ")")
                  << "; nothing written\n";
        return StopStatus();
    }
    if (!outcome.error.empty()) {
        throw FileError(outcome.ErrorLine());
    }
    for (const std::string& warning : outcome.warnings) {
        std::cerr << "quillary-cli: warning: " << warning << '\n';
    }

    // The cycles' rises as one set of readings: the figure of their mean, type A from them.
    double meanUtc = 0.0;
    for (const OnOffCycle& c : outcome.cycles) {
        // Dividing each time before adding gives the mean directly: two cycles at 100 and 200 s
        // add 50 and 100, making 150.
        meanUtc += static_cast<double>(c.utc) / static_cast<double>(outcome.cycles.size());
    }
    const MeasuredRise rise = RiseAsShown(outcome.MeanRiseDb(), outcome.Rises());
    GtOptions measured = o.gt;
    // The figure is computed from the texts of the rise, the same object that yields the gt
    // arguments shown at the end, so both start from one measurement. Any readings given in the
    // options are replaced.
    measured.delta = rise.deltaText;
    measured.deltaReadings.clear();
    for (const std::string& text : rise.readingTexts) {
        measured.deltaReadings += (measured.deltaReadings.empty() ? "" : ",") + text;
    }
    measured.time = UtcSecondText(static_cast<std::int64_t>(std::llround(meanUtc)));
    GtEvaluation evaluated = EvaluateGt(measured, GtContext(measured));
    // The cycles and the instrument's identification are not among gt's options, so they are added
    // after the evaluation and before the report is made from it.
    evaluated.evaluation.input.cycles = outcome.cycles;
    evaluated.evaluation.input.instrument = *idn;
    ReportGt(measured, evaluated.evaluation);

    std::vector<std::string> gtArgs = GtArguments(rise);
    // The mean time goes with the rise, so that gt judges the source at the moment used here.
    gtArgs.insert(gtArgs.end(), {"--time", measured.time});
    if (o.gt.json) {
        nlohmann::ordered_json out;
        // The identification is the instrument's own text, and the JSON library refuses to write
        // strings that are not valid UTF-8.
        out["instrument"] = Utf8Text(*idn);
        out["unit"] = unit;
        out["beamwidth_deg"] = DoubleJson(plan.beamwidthDeg);
        out["cycles"] = JsonOf([&](JsonSink& j) { WriteCycles(j, outcome.cycles); });
        out["gt_args"] = gtArgs;
        out["result"] = GtJson(evaluated);
        std::cout << JsonText(out) << '\n';
        return kExitOk;
    }
    std::string args;
    for (const std::string& arg : gtArgs) {
        args += (args.empty() ? "" : " ") + arg;
    }
    std::cout << "For gt: " << args << '\n' << GtText(evaluated);
    return kExitOk;
}

} // namespace qlr::cli
