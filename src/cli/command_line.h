#pragma once

namespace qlr::cli {

// Parses the arguments, runs the command they name and returns the exit status; every
// error is one line on standard error.
int RunCommandLine(int argc, char** argv);

} // namespace qlr::cli
