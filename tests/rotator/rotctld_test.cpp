// The rotator room against a real rotctld (Hamlib's dummy rotator, -m 1) on 127.0.0.1.

#include "instrument/tcp_transport.h"
#include "rotator/rotator.h"
#include "support/rotctld_daemon.h"
#include "system/tcp_connection.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace qlr::rotator {
namespace {

class RotctldTest : public ::testing::Test {
protected:
    test_support::RotctldDaemon daemon;
    system::TcpConnection connection{kPeerName};
    instrument::TcpTransport tcp{connection};

    void SetUp() override {
        if (!daemon.Failure().empty()) {
            GTEST_SKIP() << daemon.Failure();
        }
        std::string error;
        ASSERT_TRUE(connection.Connect("127.0.0.1", daemon.Port(), 1000, error)) << error;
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
    EXPECT_EQ(error, "the rotator refused 'P 500.000 30.000' (RPRT -1: outside its limits?)");
    // Its own range, as the daemon was set up (the dummy's default: -180 to 450).
    const std::optional<AzimuthRange> range = rotator.Range(error);
    ASSERT_TRUE(range) << error;
    EXPECT_EQ(range->minDeg, -180);
    EXPECT_EQ(range->maxDeg, 450);
    ASSERT_TRUE(rotator.Point({40.0, 45.0}, error)) << error;
    EXPECT_TRUE(rotator.Stop(error)) << error;
    EXPECT_TRUE(rotator.Position(error)) << error;
}

// A stop while the rotator hangs ends the wait at once, not at the answer's time-out, and
// "S" goes over a fresh connection once the daemon answers again.
TEST_F(RotctldTest, AStopWhileTheRotatorHangsEndsTheWaitAtOnce) {
    RotctldRotator rotator(tcp, std::chrono::minutes(10));
    std::atomic<bool> stop{false};
    int reconnects = 0;
    system::TcpConnection fresh(kPeerName);
    instrument::TcpTransport freshTcp{fresh};
    rotator.SetStop([&stop] { return stop.load(); },
                    [&](std::string& error) -> std::unique_ptr<instrument::Transport> {
                        ++reconnects;
                        if (!fresh.Connect("127.0.0.1", daemon.Port(), 2000, error)) {
                            return nullptr;
                        }
                        return std::make_unique<instrument::TcpTransport>(fresh);
                    });
    daemon.Pause();
    std::string error;
    std::thread asking([&] { EXPECT_FALSE(rotator.Position(error)); });
    stop = true;
    asking.join(); // with the old behaviour: ten minutes
    EXPECT_EQ(error, "no answer to 'p' from the rotator: stopped");
    daemon.Resume();
    EXPECT_TRUE(rotator.Stop(error)) << error;
    EXPECT_EQ(reconnects, 1);
    // A daemon gone: named as the rotator.
    daemon.Kill();
    EXPECT_FALSE(rotator.Position(error));
    EXPECT_NE(error.find("the rotator"), std::string::npos) << error;
    EXPECT_EQ(error.find("the instrument"), std::string::npos) << error;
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
