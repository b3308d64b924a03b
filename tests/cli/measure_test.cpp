// quillary-cli measure against a simulated instrument on 127.0.0.1.

#include "support/cli_runner.h"
#include "support/free_port.h"
#include "support/scpi_simulator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qlr::test_support {
namespace {

// Runs the measure command against a scripted instrument on the local machine and checks the
// results, the commands sent and the error messages. Each simulator is given its answers in
// advance and listens on its own port, which At turns into the --instrument argument. The program
// takes the answers in order, the cold series before the hot one, so a script's order decides
// which phase a value belongs to. A new simulator is made for each run whose answers matter.
std::string At(const ScpiSimulator& simulator) {
    return "--instrument 127.0.0.1:" + std::to_string(simulator.Port());
}

// Checks each preset from both sides: the figures computed from the scripted answers, and the
// exact list of commands the simulator received.
TEST(CliMeasure, EveryFamilyGivesYAndReadingsFromFreshSweeps) {
    struct Row {
        const char* preset;
        // The preset's set-up commands in the order they must be sent, without the error query
        // that follows each one.
        std::vector<std::string> setup;
        // The preset's query alone; the program adds ";*OPC?" to it, and the check of the commands
        // sent does the same.
        const char* query;
        const char* unit;
        std::vector<std::string> answers; // cold, cold, hot, hot
    };
    const std::vector<std::string> dbm = {"-100.0", "-100.1", "-97.0", "-96.0"};
    const Row rows[] = {
        {"keysight-noise-marker",
         {":INIT:CONT OFF", ":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS"},
         ":INIT:IMM;*WAI;:CALC:MARK1:Y?",
         "dBm/Hz",
         dbm},
        {"rs-noise-marker",
         {"INIT:CONT OFF", "CALC:MARK1 ON", "CALC:MARK1:FUNC:NOIS ON"},
         "INIT;*WAI;:CALC:MARK1:FUNC:NOIS:RES?",
         "dBm/Hz",
         dbm},
        {"keysight-channel-power", {":CONF:CHP", ":INIT:CONT OFF"}, ":READ:CHP:CHP?", "dBm", dbm},
        {"rs-channel-power",
         {"INIT:CONT OFF", "CALC:MARK:FUNC:POW:SEL CPOW"},
         "INIT;*WAI;:CALC:MARK:FUNC:POW:RES? CPOW",
         "dBm",
         dbm},
        {"power-meter",
         {"UNIT:POW W"},
         "MEAS?",
         "W",
         {"1.0E-10", "0.977237E-10", "2.0E-10", "2.5E-10"}},
    };
    for (const Row& row : rows) {
        // The same, and again from an instrument that greets, answers its set-up commands
        // and sends each answer twice: nothing stray is taken as a reading.
        for (const bool chatty : {false, true}) {
            ScpiSimulator simulator({.answers = row.answers,
                                     .greeting = chatty ? "Welcome" : "",
                                     .answersSetup = chatty,
                                     .twoLines = chatty});
            const Outcome o = RunCli("measure " + At(simulator) + " --preset " + row.preset +
                                     " --readings 2 --json");
            ASSERT_EQ(o.status, 0) << row.preset << o.err;
            // (Under Wine /dev/null reads as a terminal: the pause's prompt may stand here.)
            // A chatty instrument's second lines are dropped, each with a warning.
            EXPECT_EQ(o.err.find(chatty ? "warning: cold" : "warning"), std::string::npos)
                << row.preset << " chatty " << chatty << o.err;
            const nlohmann::json j = nlohmann::json::parse(o.out);
            EXPECT_EQ(j["unit"], row.unit);
            const bool watts = std::string(row.unit) == "W";
            // Turns an answer into linear power, watts as they are and dBm into milliwatts. The
            // unit cancels because only ratios are used.
            const auto linear = [watts](const std::string& a) {
                return watts ? std::stod(a) : std::pow(10.0, std::stod(a) / 10);
            };
            // Y is the ratio of the mean powers, not the difference of the mean decibels. For the
            // dBm answers that is 3.578 dB, where averaging the decibels first would give 3.55.
            // The two means have equal counts, so the sums suffice.
            const double y = 10 * std::log10((linear(row.answers[2]) + linear(row.answers[3])) /
                                             (linear(row.answers[0]) + linear(row.answers[1])));
            EXPECT_NEAR(j["y_db"].get<double>(), y, 1e-9) << row.preset << " chatty " << chatty;
            // Readings are paired by position: the second hot against the second cold, here -96.0
            // less -100.1, or 4.1 dB.
            EXPECT_NEAR(j["readings_db"][1].get<double>(),
                        10 * std::log10(linear(row.answers[3]) / linear(row.answers[1])), 1e-9);
            // Builds the whole expected conversation: identification, clearing the status, each
            // set-up command followed by a query for its error, then one query per reading, two
            // for each phase. Since the lists must be equal, an extra, missing or reordered
            // command fails the test.
            std::vector<std::string> sent = {"*IDN?", "*CLS"};
            for (const std::string& command : row.setup) {
                sent.insert(sent.end(), {command, "SYST:ERR?"});
            }
            sent.insert(sent.end(), 4, row.query + std::string(";*OPC?"));
            EXPECT_EQ(simulator.Received(), sent) << row.preset;
        }
    }
}

TEST(CliMeasure, TextAndReadingsForGt) {
    ScpiSimulator simulator({.answers = {"1.0E-3", "1.0E-3", "2.0E-3", "4.0E-3"}});
    const Outcome o = RunCli("measure " + At(simulator) + " --preset power-meter --readings 2");
    ASSERT_EQ(o.status, 0) << o.err;
    // The mean powers are 0.001 and 0.003 W, a ratio of 3 or 4.7712 dB. The single ratios of 2 and
    // 4 give 3.0103 and 6.0206 dB, whose average is not Y; that is why both are printed.
    EXPECT_EQ(o.out, "Instrument: Quillary Test,Simulated Analyser,0001,1.0\n"
                     "cold 1: 0.001 W\ncold 2: 0.001 W\ncold mean: 0.001 W\n"
                     "hot 1: 0.002 W\nhot 2: 0.004 W\nhot mean: 0.003 W\n"
                     "Y = 4.7712 dB\n"
                     "Readings = 3.0103,6.0206 dB\n"
                     "For gt: --delta 4.77121 --delta-readings 3.0103,6.0206\n");
    // The printed arguments as they stand: the figure of Y, type A from the readings.
    const std::string args = o.out.substr(o.out.rfind("For gt: ") + 8);
    // The 8 added above skips "For gt: ", and the last character, a newline, is cut off so that
    // --json stays on the same command line.
    const Outcome gt = RunCli("gt --source moon " + args.substr(0, args.size() - 1) + " --json");
    ASSERT_EQ(gt.status, 0) << gt.err;
    const nlohmann::json figure = nlohmann::json::parse(gt.out);
    const nlohmann::json ofY =
        nlohmann::json::parse(RunCli("gt --source moon --delta 4.77121 --json").out);
    // The readings may add to the uncertainty but must leave the figure as it is from Y alone.
    EXPECT_EQ(figure["gt"], ofY["gt"]);
    EXPECT_EQ(figure["uncertainty"]["readings"].size(), 2u);
    // The first simulator's four answers are used up, so the JSON run gets its own.
    ScpiSimulator again({.answers = {"1.0E-3", "1.0E-3", "2.0E-3", "4.0E-3"}});
    const Outcome json =
        RunCli("measure " + At(again) + " --preset power-meter --readings 2 --json");
    EXPECT_EQ(nlohmann::json::parse(json.out)["gt_args"],
              nlohmann::json({"--delta", "4.77121", "--delta-readings", "3.0103,6.0206"}));

    // One phase alone, a custom query.
    ScpiSimulator one({.answers = {"-90.5"}});
    const Outcome cold = RunCli("measure " + At(one) +
                                " --setup 'SENS:AVER ON' --query 'READ?' --readings 1 "
                                "--phase cold --json");
    ASSERT_EQ(cold.status, 0) << cold.err;
    // With one phase there is no hot mean to compare, so the output has neither Y nor arguments
    // for gt.
    EXPECT_EQ(cold.out, "{\"instrument\":\"Quillary Test,Simulated Analyser,0001,1.0\","
                        "\"unit\":\"dBm\",\"cold\":[-90.5]}\n");
    // A custom set-up command is followed by the error query just as a preset's is, and nothing
    // from a preset is sent.
    EXPECT_EQ(one.Received(), (std::vector<std::string>{"*IDN?", "*CLS", "SENS:AVER ON",
                                                        "SYST:ERR?", "READ?;*OPC?"}));

    // The same value for a whole series: warned about, the readings kept.
    ScpiSimulator stale({.answers = {"-95.5", "-95.5", "-95.5"}});
    const Outcome same =
        RunCli("measure " + At(stale) + " --readings 3 --phase cold --preset channel-power");
    EXPECT_EQ(same.status, 0);
    EXPECT_NE(same.err.find("warning: cold: all 3 readings are the same value"), std::string::npos)
        << same.err;
}

// An instrument that sends a line of its own 100 ms after each answer (a status line, a
// second sweep's result): each reading is still its own query's, every time, whether the
// instrument puts *OPC?'s "1" after the answer or on a line of its own.
TEST(CliMeasure, ALateLineIsNeverAReading) {
    for (const bool opcLine : {false, true}) {
        // If an answer takes 70 ms and the queries follow at once, answers come at about 70, 140
        // and 210 ms. The first stray line, 100 ms after its answer, then arrives at about 170 ms,
        // while the third query is waiting.
        ScpiSimulator simulator(
            {.answers = {"-100.0", "-100.2", "-100.1", "-97.0", "-96.5", "-97.5"},
             .opcLine = opcLine,
             .sweepMs = 70,
             .lateLine = "-20.0"});
        const Outcome o =
            RunCli("measure " + At(simulator) + " --preset channel-power --readings 3 --json");
        ASSERT_EQ(o.status, 0) << o.err;
        const nlohmann::json j = nlohmann::json::parse(o.out);
        // The stray -20.0 is a valid number, so its value cannot give it away; the six readings
        // must match the script in value and order.
        EXPECT_EQ(j["cold"], nlohmann::json({-100.0, -100.2, -100.1})) << o.out;
        EXPECT_EQ(j["hot"], nlohmann::json({-97.0, -96.5, -97.5})) << o.out;
        EXPECT_NE(o.err.find("warning: a line the instrument sent unasked was dropped: '-20.0'"),
                  std::string::npos)
            << o.err;
    }
}

TEST(CliMeasure, FaultsAreOneLineAndStatusOne) {
    const int closedPort = FreePort(); // nobody listens on it

    struct Row {
        const char* what;
        // What the simulator answers and how it misbehaves. Several scripts begin with good
        // readings, so the fault strikes after the series has started.
        ScpiSimulator::Script script;
        const char* preset;
        const char* says;
    };
    // The last rows hold answers that parse as numbers but are no measurement: a power of 0 W or
    // less has no decibel value, and -999 and 9.9E37 are refused as marks of a missing reading.
    const Row rows[] = {
        {"a stall",
         {.answers = {"-100", "-100.1", "-97"}, .stallAfter = 1},
         "noise-marker",
         "timed out after 300 ms"},
        {"an error answer",
         {.answers = {"-100", "-113,\"Undefined header\""}},
         "noise-marker",
         "the instrument answered an error: -113,\"Undefined header\""},
        {"garbage",
         {.answers = {"-100", "hello"}},
         "noise-marker",
         "the instrument answered 'hello', not a number"},
        {"a hang-up mid-series",
         {.answers = {"-100", "-100.1", "-97"}, .closeAfter = 2},
         "noise-marker",
         "the instrument closed the connection"},
        {"a set-up command it does not know",
         {.answers = {"-100"}, .refused = "CALC:MARK1:FUNC:NOIS ON"},
         "rs-noise-marker",
         "the instrument refused 'CALC:MARK1:FUNC:NOIS ON': -113,\"Undefined header\""},
        {"0 W", {.answers = {"1.0E-3", "0.0"}}, "power-meter", "'0.0', a power of 0 W or less"},
        {"-1 W", {.answers = {"-1.0E-3"}}, "power-meter", "a power of 0 W or less"},
        {"-999 dBm", {.answers = {"-60.1", "-999"}}, "channel-power", "'-999' (no measurement)"},
        {"9.9E37", {.answers = {"9.9E37"}}, "channel-power", "'9.9E37' (no valid reading)"},
    };
    for (const Row& row : rows) {
        ScpiSimulator simulator(row.script);
        // The short limit keeps the stall row quick, and that row expects the same 300 ms in its
        // message.
        const Outcome o = RunCli("measure " + At(simulator) + " --readings 2 --timeout-ms 300 " +
                                 "--preset " + row.preset + " --json");
        EXPECT_EQ(o.status, 1) << row.what << o.out;
        // Nothing is printed to standard output, even when some readings were good, so a script
        // never receives half a result.
        EXPECT_EQ(o.out, "") << row.what;
        // The first newline is also the last character, so the message is one line.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << row.what << ": " << o.err;
    }
    const Outcome refused =
        RunCli("measure --instrument 127.0.0.1:" + std::to_string(closedPort) + " --readings 1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("connection refused"), std::string::npos) << refused.err;
    // The .invalid domain is reserved and never resolves, so this does not depend on the network.
    const Outcome unknown = RunCli("measure --instrument no-such-host.invalid --readings 1");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("unknown host no-such-host.invalid"), std::string::npos)
        << unknown.err;
    // Bad arguments give status 2, apart from the faults above with status 1: a port over 65535,
    // no readings, an unknown preset, a set-up command without a query, and a phase that is
    // neither cold nor hot.
    for (const char* bad :
         {"measure --instrument host:99999 --readings 1", "measure --instrument host --readings 0",
          "measure --instrument host --readings 1 --preset scope",
          "measure --instrument host --readings 1 --setup X",
          "measure --instrument host --readings 1 --phase warm"}) {
        EXPECT_EQ(RunCli(bad).status, 2) << bad;
    }
}

} // namespace
} // namespace qlr::test_support
