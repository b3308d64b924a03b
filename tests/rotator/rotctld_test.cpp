// The rotator room against a real rotctld (Hamlib's dummy rotator, -m 1) on 127.0.0.1.

#include "rotator/rotator.h"
#include "support/free_port.h"
#include "system/tcp_connection.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qlr::rotator {
namespace {

using test_support::FreePort;

// The daemon's line transport, as the programs have it over a TCP connection.
class Tcp final : public instrument::Transport {
public:
    system::TcpConnection connection;
    bool SendLine(const std::string& line, std::string& error) override {
        return connection.SendAll(line + "\n", error);
    }
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                  std::string& error) override {
        return connection.ReadLine(line, static_cast<int>(timeout.count()), error);
    }
};

std::optional<std::filesystem::path> Rotctld() {
    for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
        const std::filesystem::path path = std::filesystem::path(folder) / "rotctld";
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

class RotctldTest : public ::testing::Test {
protected:
    pid_t daemon = -1;
    Tcp tcp;

    void SetUp() override {
        const std::optional<std::filesystem::path> rotctld = Rotctld();
        if (!rotctld) {
            GTEST_SKIP() << "rotctld (Debian's libhamlib-utils, which ./test installs) is not here";
        }
        const std::string port = std::to_string(FreePort());
        daemon = ::fork();
        if (daemon == 0) {
            ::execl(rotctld->c_str(), "rotctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Connected once the daemon listens: retried until then, within a deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string error;
        while (!tcp.connection.Connect("127.0.0.1", std::stoi(port), 1000, error)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << error;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void TearDown() override {
        if (daemon > 0) {
            ::kill(daemon, SIGTERM);
            ::waitpid(daemon, nullptr, 0);
        }
    }
};

TEST_F(RotctldTest, PointsReportsWhereItIsAndStops) {
    RotctldRotator rotator(tcp, std::chrono::milliseconds(3000));
    std::string error;
    ASSERT_TRUE(rotator.Point({12.0, 20.0}, error)) << error;
    // The dummy moves a few degrees a second: asked until it is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    std::optional<Pointing> at;
    while (true) {
        at = rotator.Position(error);
        ASSERT_TRUE(at) << error;
        if (std::fabs(at->azimuthDeg - 12.0) < 0.5 && std::fabs(at->elevationDeg - 20.0) < 0.5) {
            break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << at->azimuthDeg << ", " << at->elevationDeg;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Beyond its limits: refused, said with the daemon's report.
    EXPECT_FALSE(rotator.Point({500.0, 30.0}, error));
    EXPECT_EQ(error, "the rotator refused 'P 500.00 30.00' (RPRT -1: outside its limits?)");
    ASSERT_TRUE(rotator.Point({40.0, 45.0}, error)) << error;
    EXPECT_TRUE(rotator.Stop(error)) << error;
    EXPECT_TRUE(rotator.Position(error)) << error;
}

// A transport that never answers: the deadline says so.
class Silent final : public instrument::Transport {
public:
    bool SendLine(const std::string&, std::string&) override { return true; }
    bool ReadLine(std::string&, std::chrono::milliseconds timeout, std::string& error) override {
        error = "timed out after " + std::to_string(timeout.count()) + " ms";
        return false;
    }
};

TEST(Rotator, ReportsAndSilence) {
    EXPECT_EQ(ReportCode("RPRT 0"), 0);
    EXPECT_EQ(ReportCode("RPRT -8"), -8);
    EXPECT_FALSE(ReportCode("RPRT x"));
    EXPECT_FALSE(ReportCode("7.75"));
    Silent silent;
    RotctldRotator rotator(silent, std::chrono::milliseconds(250));
    std::string error;
    EXPECT_FALSE(rotator.Stop(error));
    EXPECT_EQ(error, "no answer to 'S' from the rotator: timed out after 250 ms");
    EXPECT_FALSE(rotator.Position(error));
}

} // namespace
} // namespace qlr::rotator
