// quillary-cli measure against a simulated instrument on 127.0.0.1.

#include "support/cli_runner.h"
#include "support/scpi_simulator.h"

#include <arpa/inet.h>
#include <cmath>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace qlr::test_support {
namespace {

std::string At(const ScpiSimulator& simulator) {
    return "--instrument 127.0.0.1:" + std::to_string(simulator.Port());
}

TEST(CliMeasure, ColdAndHotGiveYAndReadings) {
    ScpiSimulator simulator({.answers = {"-100.0", "-100.0", "-97.0", "-96.0"}});
    const Outcome o = RunCli("measure " + At(simulator) + " --readings 2 --json");
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j["instrument"], "Quillary Test,Simulated Analyser,0001,1.0");
    EXPECT_EQ(j["unit"], "dBm/Hz");
    EXPECT_EQ(j["cold"], nlohmann::json::parse("[-100.0,-100.0]"));
    EXPECT_EQ(j["hot"], nlohmann::json::parse("[-97.0,-96.0]"));
    const double hot = (std::pow(10, -9.7) + std::pow(10, -9.6)) / 2;
    EXPECT_NEAR(j["y_db"].get<double>(), 10 * std::log10(hot / 1e-10), 1e-12);
    EXPECT_NEAR(j["readings_db"][0].get<double>(), 3.0, 1e-12);
    EXPECT_NEAR(j["readings_db"][1].get<double>(), 4.0, 1e-12);
    EXPECT_EQ(simulator.Received(),
              (std::vector<std::string>{"*IDN?", ":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS",
                                        ":CALC:MARK1:Y?", ":CALC:MARK1:Y?", ":CALC:MARK1:Y?",
                                        ":CALC:MARK1:Y?"}));
}

TEST(CliMeasure, TextAndReadingsForGt) {
    ScpiSimulator simulator({.answers = {"1.0E-3", "1.0E-3", "2.0E-3", "4.0E-3"}});
    const Outcome o = RunCli("measure " + At(simulator) + " --preset power-meter --readings 2");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Instrument: Quillary Test,Simulated Analyser,0001,1.0\n"
                     "cold 1: 0.001 W\ncold 2: 0.001 W\ncold mean: 0.001 W\n"
                     "hot 1: 0.002 W\nhot 2: 0.004 W\nhot mean: 0.003 W\n"
                     "Y = 4.7712 dB\n"
                     "Readings = 3.0103,6.0206 dB\n"
                     "For gt: --delta 4.77121 --delta-readings 3.0103,6.0206\n");
    // The printed arguments as they stand: the figure of Y, type A from the readings.
    const std::string args = o.out.substr(o.out.rfind("For gt: ") + 8);
    const Outcome gt = RunCli("gt --source moon " + args.substr(0, args.size() - 1) + " --json");
    ASSERT_EQ(gt.status, 0) << gt.err;
    const nlohmann::json figure = nlohmann::json::parse(gt.out);
    const nlohmann::json ofY =
        nlohmann::json::parse(RunCli("gt --source moon --delta 4.77121 --json").out);
    EXPECT_EQ(figure["gt"], ofY["gt"]);
    EXPECT_EQ(figure["uncertainty"]["readings"].size(), 2u);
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
    EXPECT_EQ(cold.out, "{\"instrument\":\"Quillary Test,Simulated Analyser,0001,1.0\","
                        "\"unit\":\"dBm\",\"cold\":[-90.5]}\n");
    EXPECT_EQ(one.Received(), (std::vector<std::string>{"*IDN?", "SENS:AVER ON", "READ?"}));
}

TEST(CliMeasure, FaultsAreOneLineAndStatusOne) {
    // A port nobody listens on.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const int closedPort = ntohs(address.sin_port);
    ::close(probe);

    struct Row {
        const char* what;
        ScpiSimulator::Script script;
        const char* says;
    };
    const Row rows[] = {
        {"a stall",
         {.answers = {"-100", "-100", "-97"}, .stallAfter = 1},
         "timed out after 300 ms"},
        {"an error answer",
         {.answers = {"-100", "-113,\"Undefined header\""}},
         "the instrument answered an error: -113,\"Undefined header\""},
        {"garbage",
         {.answers = {"-100", "hello"}},
         "the instrument answered 'hello', not a number"},
        {"a hang-up mid-series",
         {.answers = {"-100", "-100", "-97"}, .closeAfter = 2},
         "the instrument closed the connection"},
    };
    for (const Row& row : rows) {
        ScpiSimulator simulator(row.script);
        const Outcome o =
            RunCli("measure " + At(simulator) + " --readings 2 --timeout-ms 300 --json");
        EXPECT_EQ(o.status, 1) << row.what << o.out;
        EXPECT_EQ(o.out, "") << row.what;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find(row.says), std::string::npos) << row.what << ": " << o.err;
    }
    const Outcome refused =
        RunCli("measure --instrument 127.0.0.1:" + std::to_string(closedPort) + " --readings 1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("connection refused"), std::string::npos) << refused.err;
    const Outcome unknown = RunCli("measure --instrument no-such-host.invalid --readings 1");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("unknown host no-such-host.invalid"), std::string::npos)
        << unknown.err;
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
