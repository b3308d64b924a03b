#pragma once

// Runs the real quillary-cli as a process, as scripts do: its status, standard output and
// standard error.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qlr::test_support {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs quillary-cli with the given arguments (already shell-quoted where needed).
// The program under test: the build's quillary-cli, or the command in QLR_CLI_COMMAND (the
// Windows build's quillary-cli.exe through Wine).
inline std::string CliCommand() {
    const char* other = std::getenv("QLR_CLI_COMMAND");
    return other && *other ? other : QLR_CLI;
}

inline Outcome RunCliOnce(const std::string& args, const std::string& environment) {
    const auto errFile = std::filesystem::temp_directory_path() /
                         ("qlr_cli_err_" + std::to_string(::getpid()) + ".txt");
    const std::string command =
        environment + " " + CliCommand() + " " + args + " 2>" + errFile.string() + " </dev/null";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start " << command;
        return outcome;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        outcome.out.append(buffer, got);
    }
    const int raw = ::pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.err = Slurp(errFile);
    std::filesystem::remove(errFile);
    return outcome;
}

inline Outcome RunCli(const std::string& args, const std::string& environment = "") {
    Outcome outcome = RunCliOnce(args, environment);
    // quillary-cli never fails without saying why. Under Wine, about one run in a thousand
    // ends with status 1 before the program starts, with nothing on standard output and
    // nothing or Wine's own complaint on standard error ("wine client error: ...
    // Connection reset by peer"), whatever the command; such a run is Wine's, and is run
    // again (once). The Linux run of the same tests never repeats one.
    if (std::getenv("QLR_CLI_COMMAND") && outcome.status == 1 && outcome.out.empty() &&
        (outcome.err.empty() || outcome.err.starts_with("wine client error"))) {
        std::fprintf(stderr, "note: a silent run under Wine was run again: %s\n", args.c_str());
        outcome = RunCliOnce(args, environment);
    }
    return outcome;
}

inline std::string Fixture(const char* name) {
    return std::string(QLR_FIXTURES) + "/noaa/" + name;
}

} // namespace qlr::test_support
