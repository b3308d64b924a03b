// quillary-cli: the G/T calculator for scripts and headless machines, on the same core
// as the desktop program.

#include "batch_command.h"
#include "cli_support.h"
#include "flux_command.h"
#include "gt_command.h"
#include "measure_command.h"
#include "report_summary_command.h"
#include "sky_input.h"
#include "system/system.h"
#include "version.h"

#include <CLI/CLI.hpp>
#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
    using namespace qlr::cli;
    // The system's messages (why a file cannot be read) in the user's language: only the
    // two categories they need (loading every category costs most of a run's start-up);
    // numbers are formatted in the C locale whatever this sets.
#ifdef LC_MESSAGES
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
#else
    std::setlocale(LC_ALL, "");
#endif
    // LF line ends on standard output on every system, as scripts expect.
    qlr::system::UseBinaryStandardStreams();
    CLI::App app{"Quillary command-line calculator: antenna G/T from a Sun, Moon or Cass-A "
                 "noise measurement",
                 "quillary-cli"};
    app.set_version_flag("--version", std::string("quillary-cli ") + QLR_VERSION);
    app.require_subcommand(1);
    // Options are "--name" everywhere; on Windows "/..." is a path, not an option.
    app.allow_windows_style_options(false);

    GtOptions gt;
    FluxOptions flux;
    std::string closeOutFile;
    BatchOptions batch;
    ReportSummaryOptions summary;
    MeasureOptions measure;
    SkyOptions sky;
    AddGtCommand(app, gt);
    AddCloseOutCommand(app, closeOutFile);
    AddFluxCommand(app, flux);
    AddBatchCommand(app, batch);
    AddReportSummaryCommand(app, summary);
    AddMeasureCommand(app, measure);
    AddSkyCommand(app, sky);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "quillary-cli: " << Printable(e.what()) << '\n';
        return kExitBadInput;
    }

    try {
        if (app.got_subcommand("gt")) {
            return RunGt(gt);
        }
        if (app.got_subcommand("close-out")) {
            return RunCloseOut(closeOutFile);
        }
        if (app.got_subcommand("batch")) {
            return RunBatch(batch);
        }
        if (app.got_subcommand("report-summary")) {
            return RunReportSummary(summary);
        }
        if (app.got_subcommand("sky")) {
            return RunSky(sky);
        }
        if (app.got_subcommand("measure")) {
            return RunMeasure(measure);
        }
        return RunFlux(flux);
    } catch (const UsageError& e) {
        std::cerr << "quillary-cli: " << Printable(e.text) << '\n';
        return kExitBadInput;
    } catch (const FileError& e) {
        std::cerr << "quillary-cli: " << Printable(e.text) << '\n';
        return kExitUnreadable;
    } catch (const std::exception& e) {
        // The last resort: whatever else went wrong is still one line and a status.
        std::cerr << "quillary-cli: " << Printable(e.what()) << '\n';
        return kExitUnreadable;
    } catch (...) {
        std::cerr << "quillary-cli: unexpected failure\n";
        return kExitUnreadable;
    }
}
