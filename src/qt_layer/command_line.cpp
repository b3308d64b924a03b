/*
 * Turns the argument list into a record of what the program is to do: run with its window, exit
 * with a text and a code, or export a report as PDF. Nothing is printed or ended here; the caller
 * acts on the record. The checks run in a fixed order (syntax, help, version, export, number of
 * files, display) and the first that applies decides. The display is asked for last, so that help,
 * version and export work without one.
 */
#include "command_line.h"

#include "version.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>

namespace qlr::qt_layer {
namespace {

// Qt's own options, which QApplication reads; accepted here so they keep working.
struct QtOption {
    const char* name;
    // Has to be right for each option: with false, the "offscreen" of "-platform offscreen" would
    // be taken for the FILE argument.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true},     {"style", true},
    {"stylesheet", true},      {"display", true},
    {"geometry", true},        {"title", true},
    {"session", true},         {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
};

// Where windows need a display server to draw on, whether one is named.
bool HasDisplay(const QCommandLineParser& parser) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // One named source is enough, and no connection is tried. The -platform option and
    // QT_QPA_PLATFORM count too, since they can choose a platform that needs no display server,
    // such as offscreen.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return parser.isSet(QStringLiteral("platform")) ||
           !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() ||
           !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
#else
    Q_UNUSED(parser);
    return true;
#endif
}

} // namespace

CommandLine ReadCommandLine(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Antenna G/T from a Sun, Moon or Cassiopeia A noise measurement. "
                       "For scripts and machines without a display, use quillary-cli."));
    // Qt's options are written with one dash (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Print the version and exit."));
    parser.addOption(version);
    const QCommandLineOption exportPdf(
        QStringLiteral("export-pdf"),
        QStringLiteral("Write the acceptance report of REPORT as PDF (to FILE, else REPORT with "
                       ".pdf) and exit; needs no display."),
        QStringLiteral("REPORT"));
    parser.addOption(exportPdf);
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name),
                                  QStringLiteral("Qt's option (see the Qt documentation)."));
        if (qt.takesValue) {
            option.setValueName(QStringLiteral("value"));
        }
        // Accepted, but kept out of the --help text.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // This only describes the argument for the help text; the parser accepts any number of them,
    // hence the counts checked further down.
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A document to open (optional)."),
                                 QStringLiteral("[FILE]"));

    CommandLine result;
    const QString program = QStringLiteral("quillary");
    // parse() only reports a failure, whereas process() would print the message and end the
    // program itself.
    if (!parser.parse(args)) {
        result.action = CommandLine::Action::Exit;
        // Exit code 2 stands for a wrong command line, 1 for a missing display.
        result.exitCode = 2;
        result.err = program + QStringLiteral(": ") + parser.errorText() +
                     QStringLiteral(" (see quillary --help)");
        return result;
    }
    // Help wins over the other options: "--help --version" gives the help text alone. The exit
    // code stays 0, as for the version.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Exit;
        // Without an application object Qt cannot know the program's name yet.
        result.out = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Exit;
        result.out = QStringLiteral(QLR_PRODUCT_NAME " " QLR_VERSION "\n");
        return result;
    }
    if (parser.isSet(exportPdf)) {
        result.action = CommandLine::Action::ExportPdf;
        // The report is the option's own value, so the one positional argument allowed with it is
        // the output: "--export-pdf REPORT OUT.pdf" gives exportReport REPORT and exportPdf
        // OUT.pdf.
        result.exportReport = parser.value(exportPdf);
        if (parser.positionalArguments().size() > 1) {
            result.action = CommandLine::Action::Exit;
            result.exitCode = 2;
            result.err = program + QStringLiteral(": --export-pdf REPORT [OUT.pdf]");
            return result;
        }
        // value(0) gives an empty string when there is no argument, which stands for the default
        // place beside the report.
        result.exportPdf = parser.positionalArguments().value(0);
        return result;
    }
    if (parser.positionalArguments().size() > 1) {
        result.action = CommandLine::Action::Exit;
        result.exitCode = 2;
        result.err = program + QStringLiteral(": one FILE at most (see quillary --help)");
        return result;
    }
    // Checked here because creating the application object without a display would abort the
    // program instead of giving this message.
    if (!HasDisplay(parser)) {
        result.action = CommandLine::Action::Exit;
        result.exitCode = 1;
        result.err = program + QStringLiteral(": no display found (DISPLAY and WAYLAND_DISPLAY "
                                              "are not set); for computations without a "
                                              "window use quillary-cli");
        return result;
    }
    // The defaults still stand here: Run, code 0 and no texts.
    return result;
}

} // namespace qlr::qt_layer
