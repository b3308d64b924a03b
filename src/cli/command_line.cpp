// The command line: every command's options and the run of the one given. The only file
// that includes the option parser, whose header builds its validators in each file that
// includes it: once, at start-up, is enough.

#include "command_line.h"

#include "auto_command.h"
#include "batch_command.h"
#include "cli_support.h"
#include "flux_command.h"
#include "gt_command.h"
#include "gt_option_table.h"
#include "measure_command.h"
#include "report_summary_command.h"
#include "sky_input.h"
#include "version.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <string_view>
#include <utility>

namespace qlr::cli {
namespace {

// gt's options from their table; auto takes the measurement's own (the rise, the elevation,
// the Moon's fraction, the time) from its run, and needs the site.
void AddGtOptions(CLI::App* gt, GtOptions& o, bool measuredHere) {
    // One table serves both gt and auto. Each row names a member of GtOptions, and the option is
    // bound by reference to that member of o, so the parser writes there during app.parse and o
    // has to live until then.
    for (const GtOptionSpec& spec : kGtOptionSpecs) {
        // A skipped option does not exist on the command at all, so giving it to auto is a parse
        // error rather than a value silently ignored.
        if (measuredHere && (spec.flags & GtOptionSpec::kMeasured)) {
            continue;
        }
        CLI::Option* option =
            gt->add_option(spec.name, o.*spec.field, spec.help)->type_name(spec.typeName);
        if (spec.flags & GtOptionSpec::kRequired) {
            option->required();
        }
        // Reads the field as it stands now, so the default shown in the help is the initial value
        // in GtOptions and the two cannot drift apart.
        if (spec.flags & GtOptionSpec::kShowDefault) {
            option->capture_default_str();
        }
    }
    // get_option throws for a name the command does not have, so these two are looked up just
    // where the loop has not left out the measured options.
    if (!measuredHere) {
        // The callback runs when the parser takes a value for the option, not for a default. The
        // flag therefore tells a typed elevation from the initial one, even when both are the same
        // number.
        gt->get_option("--elevation")->each([&o](const std::string&) { o.elevationGiven = true; });
        gt->get_option("--moon-fraction")->each([&o](const std::string&) {
            o.moonFractionGiven = true;
        });
    } else {
        // Set on this command's own option object, so gt's --site keeps whatever its table row
        // says.
        gt->get_option("--site")->required();
    }
    // The exclusion works both ways, whichever option comes first on the line. Both names must
    // stay in the table and must not be marked kMeasured, or the lookup throws for auto.
    gt->get_option("--flux")->excludes(gt->get_option("--flux-file"));
    gt->add_flag("--json", o.json, "Print one JSON object instead of text");
}

void AddGtCommand(CLI::App& app, GtOptions& o) {
    // With false, gt gets the measured options too, along with the callbacks that note whether
    // elevation and Moon fraction were given.
    AddGtOptions(app.add_subcommand("gt", "Compute the G/T of an antenna from one measurement"), o,
                 false);
}

void AddCloseOutCommand(CLI::App& app, std::string& file) {
    CLI::App* closeOut =
        app.add_subcommand("close-out", "Append the formula appendix to a report and end it");
    // A name without dashes makes a positional argument, so the file is given bare: close-out
    // test.qrp.
    closeOut->add_option("FILE", file, "The report file (.qrp)")->required();
}

void AddFluxCommand(CLI::App& app, FluxOptions& o) {
    CLI::App* flux = app.add_subcommand(
        "flux", "Show the flux values of a NOAA file: current indices, or solar radio data "
                "(every day, or one day with --day)");
    flux->add_option("FILE", o.file, "The NOAA file (noaadata.txt, noaaradio.txt, ...)")
        ->required();
    // stationGiven separates a station typed by the user from the captured default, also when the
    // user types the default's own name.
    flux->add_option("--station", o.station, "learmonth, san-vito, sag-hill, penticton or palehua")
        ->type_name("NAME")
        ->capture_default_str()
        ->each([&o](const std::string&) { o.stationGiven = true; });
    flux->add_option("--day", o.day, "The day of a solar radio data file")->type_name("YYYY-MM-DD");
    flux->add_flag("--json", o.json, "Print one JSON object instead of text");
}

void AddBatchCommand(CLI::App& app, BatchOptions& o) {
    CLI::App* batch = app.add_subcommand(
        "batch", "Compute a measurement campaign: one G/T per row of a CSV file");
    // Not marked required, so a batch without INPUT parses and leaves o.input at its initial
    // value.
    batch->add_option("INPUT", o.input, "The campaign CSV file; - or nothing: standard input");
    batch->add_option("--output", o.output, "Write the rows here instead of standard output")
        ->type_name("FILE");
    // The set is checked during the parse: --format xml ends there with kExitBadInput, before
    // RunBatch is called. A new format has to be added here as well as where the rows are written.
    batch->add_option("--format", o.format, "csv or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->capture_default_str();
    batch
        ->add_option("--report", o.report,
                     "Also add each computed row with antenna_id, polarization and transmitter "
                     "to the report FILE")
        ->type_name("FILE");
    batch
        ->add_option("--flux-file", o.fluxFile,
                     "NOAA file (current indices or solar radio data) for solar rows without "
                     "flux columns")
        ->type_name("FILE");
    batch
        ->add_option("--station", o.station,
                     "Observatory for --flux-file, or nearest (a station column "
                     "overrides it per row)")
        ->type_name("NAME")
        ->capture_default_str();
    batch
        ->add_option("--flux-day", o.fluxDay,
                     "Day of a solar radio data file for every row (default: each row's time)")
        ->type_name("YYYY-MM-DD");
    batch->add_option("--year", o.year, "Cass-A year for rows without a year column")
        ->type_name("YYYY");
    // No set is checked here, unlike --format and --progress, so an unknown rule is not refused by
    // a validator of the parser.
    batch->add_option("--flux-pair", o.fluxPair, kFluxPairHelp)->type_name("RULE");
    batch
        ->add_option("--ground-station", o.groundStation,
                     "The ground station of rows without a ground_station column, kept in the "
                     "record")
        ->type_name("ID");
    batch
        ->add_option("--progress", o.progress,
                     "A progress line on standard error: auto (on a terminal), always, never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->capture_default_str();
}

void AddReportSummaryCommand(CLI::App& app, ReportSummaryOptions& o) {
    CLI::App* summary =
        app.add_subcommand("report-summary", "List the test entries of a report file");
    summary->add_option("FILE", o.file, "The report file (.qrp)")->required();
    summary->add_flag("--json", o.json, "Print one JSON object instead of text");
}

// The analyser: where it listens, what to send it, how long to wait for each answer.
void AddInstrumentOptions(CLI::App* command, std::string& instrument, std::string& preset,
                          std::string& setup, std::string& query, std::string& timeoutMs) {
    // The fields come one by one because measure and auto keep them in separate structs; this way
    // both commands offer the same flags with the same help.
    command->add_option("--instrument", instrument, "The instrument's SCPI port (default 5025)")
        ->required()
        ->type_name("HOST[:PORT]");
    CLI::Option* named = command
                             ->add_option("--preset", preset,
                                          "keysight-noise-marker (default; alias noise-marker), "
                                          "rs-noise-marker, keysight-channel-power (alias "
                                          "channel-power), rs-channel-power or power-meter")
                             ->type_name("NAME");
    CLI::Option* own = command->add_option("--setup", setup, "Your own set-up command, sent once")
                           ->type_name("CMD");
    CLI::Option* asked =
        command->add_option("--query", query, "Your own reading query (answers in dBm)")
            ->type_name("CMD");
    // excludes returns the option it is called on, so both exclusions belong to --preset. A preset
    // with either own command is refused, while --setup and --query may be given together or
    // singly: --preset power-meter --query X fails, --setup X --query Y parses.
    named->excludes(own)->excludes(asked);
    // Bound to a string, so the parser does not check that the value is a number.
    command->add_option("--timeout-ms", timeoutMs, "Time-out for each answer (ms)")
        ->type_name("MS")
        ->capture_default_str();
}

void AddMeasureCommand(CLI::App& app, MeasureOptions& o) {
    CLI::App* measure = app.add_subcommand(
        "measure", "Read the noise rise (Y-factor) from a spectrum analyser or power meter");
    AddInstrumentOptions(measure, o.instrument, o.preset, o.setup, o.query, o.timeoutMs);
    // Required here, whereas auto's option of the same name has a default and counts readings per
    // cycle on each side.
    measure->add_option("--readings", o.readings, "Readings per phase")->required()->type_name("N");
    measure->add_option("--phase", o.phase, "cold, hot or both")
        ->type_name("PHASE")
        ->capture_default_str();
    measure->add_flag("--json", o.json, "Print one JSON object instead of text");
}

void AddAutoCommand(CLI::App& app, AutoOptions& o) {
    CLI::App* run = app.add_subcommand(
        "auto", "A hands-free test: point the antenna through rotctld at the source and off it, "
                "read the analyser, cycle after cycle, and compute the G/T");
    run->add_option("--rotator", o.rotator, "The rotator's rotctld port (default 4533)")
        ->required()
        ->type_name("HOST[:PORT]");
    AddInstrumentOptions(run, o.instrument, o.preset, o.setup, o.query, o.timeoutMs);
    run->add_option("--cycles", o.cycles, "On/off cycles")->required()->type_name("N");
    run->add_option("--readings", o.readings, "Readings on and off the source in each cycle")
        ->type_name("M")
        ->capture_default_str();
    // Dividing by cos el keeps the angle on the sky the same as the antenna rises: at 60 degrees
    // cos el is 0.5, so 3 beamwidths become 6 in azimuth.
    run->add_option("--off-beamwidths", o.offBeamwidths,
                    "Off the source by this many beamwidths (in azimuth, divided by cos el; "
                    "sides alternate)")
        ->type_name("K")
        ->capture_default_str();
    // The default depends on the beam, so there is no fixed value to capture and the help text
    // states the rule: a 1.5 degree beam gives 0.15, a 3 degree beam is held at 0.2.
    run->add_option("--deadband-deg", o.deadbandDeg,
                    "How far the antenna may stand from the source before it is pointed again "
                    "(degrees; default 0.1 x the half-power beam, at most 0.2)")
        ->type_name("DEGREES");
    run->add_option("--azimuth-range", o.azimuthRange,
                    "The azimuths the rotator accepts, e.g. -180,180 (default: as the rotator "
                    "says, else 0,360)")
        ->type_name("MIN,MAX");
    run->add_option("--settle-s", o.settleS, "Wait after arriving, before reading (s)")
        ->type_name("S")
        ->capture_default_str();
    run->add_option("--move-timeout-s", o.moveTimeoutS, "The longest a move may take (s)")
        ->type_name("S")
        ->capture_default_str();
    // These options join the ones above on the same command, and the parser throws if a name is
    // added twice, so a new row in the gt table must not reuse a name from this function. The call
    // also brings --json, whose value lands in o.gt.
    AddGtOptions(run, o.gt, true);
}

void AddSkyCommand(CLI::App& app, SkyOptions& o) {
    CLI::App* sky =
        app.add_subcommand("sky", "Where the Sun, the Moon and Cas A stand for a site and a time");
    sky->add_option("--site", o.site, "LAT,LON[,HEIGHT_M]: degrees (east positive), metres")
        ->required()
        ->type_name("LAT,LON[,HEIGHT]");
    sky->add_option("--time", o.time, "UTC time, e.g. 2026-12-16T14:05:00Z (default: now)")
        ->type_name("ISO8601");
    sky->add_flag("--json", o.json, "Print one JSON object instead of text");
}

} // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App app{"Quillary command-line calculator: antenna G/T from a Sun, Moon or Cass-A "
                 "noise measurement",
                 "quillary-cli"};
    // The flag makes the parse throw CallForVersion, which is caught below.
    app.set_version_flag("--version", std::string("quillary-cli ") + QLR_VERSION);
    // A line that names no command is a parse error, so the code after the parse can count on
    // finding one.
    app.require_subcommand(1);
    // Options are "--name" everywhere; on Windows "/..." is a path, not an option.
    app.allow_windows_style_options(false);

    // The options and the lambdas below hold references into these objects. They are filled by
    // app.parse, not when the options are added, so they must outlive both the parse and the run.
    GtOptions gt;
    FluxOptions flux;
    std::string closeOutFile;
    BatchOptions batch;
    ReportSummaryOptions summary;
    MeasureOptions measure;
    SkyOptions sky;
    AutoOptions autoRun;
    // Each command: its name, what builds its options, what runs it.
    struct Command {
        // Must equal the name given to add_subcommand in the matching Add function: it is compared
        // with the first argument before the parse and with the parser's answer after it.
        std::string_view name;
        // Kept apart from run because options must exist before the parse, while the command may
        // run only once the parse has filled its struct.
        std::function<void()> add;
        std::function<int()> run;
    };
    const Command commands[] = {
        {"gt", [&] { AddGtCommand(app, gt); }, [&] { return RunGt(gt); }},
        {"close-out", [&] { AddCloseOutCommand(app, closeOutFile); },
         [&] { return RunCloseOut(closeOutFile); }},
        {"flux", [&] { AddFluxCommand(app, flux); }, [&] { return RunFlux(flux); }},
        {"batch", [&] { AddBatchCommand(app, batch); }, [&] { return RunBatch(batch); }},
        {"report-summary", [&] { AddReportSummaryCommand(app, summary); },
         [&] { return RunReportSummary(summary); }},
        {"measure", [&] { AddMeasureCommand(app, measure); }, [&] { return RunMeasure(measure); }},
        {"sky", [&] { AddSkyCommand(app, sky); }, [&] { return RunSky(sky); }},
        {"auto", [&] { AddAutoCommand(app, autoRun); }, [&] { return RunAuto(autoRun); }},
    };
    // Building every command's options is most of a short call's start-up (a `sky` or `gt`
    // in a script's loop): the command named first is built alone; anything else (help,
    // --version, a mistyped name) sees them all.
    const std::string_view first = argc > 1 ? argv[1] : "";
    // With no argument, first is empty and matches no name, so named is the end of the table.
    const auto named = std::find_if(std::begin(commands), std::end(commands),
                                    [&](const Command& c) { return c.name == first; });
    for (const Command& command : commands) {
        // For "sky --json" just sky is built; for "--help" all eight are, so that the help can
        // list them.
        if (named == std::end(commands) || &command == named) {
            command.add();
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests are exceptions derived from ParseError, so they are caught
        // ahead of it; otherwise they would be reported as bad input. app.exit prints the text and
        // gives status 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "quillary-cli: " << Printable(e.what()) << '\n';
        // The parser's own exit codes are dropped, so each mistake on the command line gives this
        // one status.
        return kExitBadInput;
    }

    try {
        // require_subcommand(1): exactly one ran.
        const std::string ran = app.get_subcommands().front()->get_name();
        // Looks up the name the parser reports, not the first argument, and returns the command's
        // own status unchanged.
        for (const Command& command : commands) {
            if (command.name == ran) {
                return command.run();
            }
        }
        // Reached just when a table name differs from its subcommand's name.
        return kExitBadInput;
    } catch (const UsageError& e) {
        std::cerr << "quillary-cli: " << Printable(e.text) << '\n';
        // Bad usage found while a command runs gives the same status as a parse error; a FileError
        // gives a different one, so a script can tell them apart.
        return kExitBadInput;
    } catch (const FileError& e) {
        std::cerr << "quillary-cli: " << Printable(e.text) << '\n';
        return kExitUnreadable;
    } catch (const std::exception& e) {
        // The last resort: whatever else went wrong is still one line and a status.
        std::cerr << "quillary-cli: " << Printable(e.what()) << '\n';
        return kExitUnreadable;
    } catch (...) {
        // What was thrown is not a std::exception, so there is no text to show. Catching it still
        // keeps it from leaving the function and ending the program without a status.
        std::cerr << "quillary-cli: unexpected failure\n";
        return kExitUnreadable;
    }
}

} // namespace qlr::cli
