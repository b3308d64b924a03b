// quillary-cli: the G/T calculator for scripts and headless machines, on the same core
// as the desktop program.

#include "command_line.h"
#include "system/system.h"

int main(int argc, char** argv) {
    using namespace qlr::cli;
    // The system's messages (why a file cannot be read) in the user's language, loaded
    // with the first of them (loading a locale costs most of a short run's start-up). The
    // numeric category stays C's, so that formatting a number never has to switch it
    // (under Wine each switch costs two slow setlocale calls).
    qlr::system::UseUserLanguageForErrors();
    // LF line ends on standard output on every system, as scripts expect.
    qlr::system::UseBinaryStandardStreams();
    return RunCommandLine(argc, argv);
}
