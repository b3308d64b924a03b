#pragma once

// The desktop program's own command line, read before any window exists: help and
// version work without a display, an unknown option is refused, and a machine without a
// display is told so instead of aborting.

#include <QString>
#include <QStringList>

namespace qlr::qt_layer {

struct CommandLine {
    enum class Action { Run, Exit, ExportPdf };
    Action action = Action::Run;
    int exitCode = 0;
    QString out; // for standard output
    QString err; // for standard error, one line
    // ExportPdf: the report to write as PDF, and where (empty: beside it, .pdf).
    QString exportReport;
    QString exportPdf;
};

// args: the whole command line, program name first.
CommandLine ReadCommandLine(const QStringList& args);

} // namespace qlr::qt_layer
