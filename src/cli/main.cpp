// quillary-cli: the G/T calculator for scripts and headless machines, on the same core
// as the desktop program.

#include "command_line.h"
#include "system/system.h"

#include <clocale>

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
    return RunCommandLine(argc, argv);
}
