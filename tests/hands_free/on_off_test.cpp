// Hands-free cycles against a real rotctld (the dummy rotator) and the simulated analyser
// that asks it where the antenna points.

#include "hands_free/on_off_run.h"
#include "instrument/tcp_transport.h"
#include "support/pointed_analyser.h"
#include "support/rotctld_daemon.h"
#include "support/scpi_simulator.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace qlr::hands_free {
namespace {

using test_support::PointedAnalyser;
using test_support::RotctldDaemon;
using test_support::ScpiSimulator;

TEST(OnOff, OffPositionsAndDeadband) {
    Plan plan;
    plan.offBeamwidths = 2;
    plan.beamwidthDeg = 1.5; // 3 degrees off
    const struct {
        Pointed source;
        int cycle;
        Pointed off;
        const char* side;
    } cases[] = {
        {{100, 60}, 0, {106, 60}, "+az"}, // 3 / cos 60
        {{100, 60}, 1, {94, 60}, "-az"},
        {{100, 60}, 2, {106, 60}, "+az"},
        {{359, 0}, 0, {2, 0}, "+az"}, // across north
        {{1, 0}, 1, {358, 0}, "-az"},
        {{200, 85}, 0, {200, 88}, "+el"}, // near the zenith: in elevation
        {{200, 85}, 1, {200, 82}, "-el"},
        {{200, 88}, 0, {200, 85}, "-el"}, // never past the zenith
    };
    for (const auto& c : cases) {
        const OffPosition off = OffSource(c.source, c.cycle, plan);
        EXPECT_NEAR(off.at.azimuthDeg, c.off.azimuthDeg, 1e-9) << c.source.azimuthDeg;
        EXPECT_NEAR(off.at.elevationDeg, c.off.elevationDeg, 1e-9) << c.source.elevationDeg;
        EXPECT_STREQ(off.side, c.side);
    }
    EXPECT_TRUE(WithinDeadband({359.9, 10}, {0.05, 10.1}, 0.2));
    EXPECT_FALSE(WithinDeadband({359.9, 10}, {0.15, 10}, 0.2));
    EXPECT_FALSE(WithinDeadband({100, 10}, {100, 10.3}, 0.2));
    // 70 x lambda / D: 13 m at 2250 MHz is about 0.72 degrees.
    EXPECT_NEAR(BeamwidthDeg(70, 2250, 13), 0.7175, 1e-4);
}

class HandsFree : public ::testing::Test {
protected:
    static constexpr double kBeamwidth = 3.0;
    RotctldDaemon daemon;
    std::optional<sky::Site> site;
    Plan plan;
    std::atomic<bool> stop{false};
    WallClock clock{[this] { return stop.load(); }};

    void SetUp() override {
        if (!daemon.Failure().empty()) {
            GTEST_SKIP() << daemon.Failure();
        }
        // Cas A near the dummy's rest (0, 0): the first move takes seconds.
        site = test_support::SiteWhere(sky::Body::kCassA, 15, 60, 12, 45);
        ASSERT_TRUE(site);
        plan.cycles = 3;
        plan.readings = 2;
        plan.offBeamwidths = 1.2;
        plan.beamwidthDeg = kBeamwidth;
        plan.deadbandDeg = 0.1;
        plan.settleS = 0.1;
        plan.moveTimeoutS = 30;
    }

    SourceAt CassA() const {
        return [site = *site](double utc) -> std::optional<qlr::Pointed> {
            const std::optional<sky::Sky> s = sky::SkyAt(site, utc);
            return qlr::Pointed{s->cassA.azimuthDeg, s->cassA.elevationRefractedDeg};
        };
    }

    ScpiSimulator::Script PointedScript(int closeAfter = -1) const {
        ScpiSimulator::Script script;
        auto analyser =
            std::make_shared<PointedAnalyser>(daemon.Port(), *site, sky::Body::kCassA, kBeamwidth);
        script.live = [analyser] { return (*analyser)(); };
        script.closeAfter = closeAfter;
        return script;
    }

    Outcome Run(ScpiSimulator& analyser, const SourceAt& source, const Observer& observer = {}) {
        std::string error;
        EXPECT_TRUE(rotatorLine.Connect("127.0.0.1", daemon.Port(), 2000, error)) << error;
        EXPECT_TRUE(analyserLine.Connect("127.0.0.1", analyser.Port(), 2000, error)) << error;
        rotator::RotctldRotator rotator(rotatorTransport, std::chrono::milliseconds(3000));
        instrument::Session session(analyserTransport, std::chrono::milliseconds(3000));
        return RunOnOff(plan, source, rotator, session, commands, clock, observer);
    }

    const instrument::Commands commands =
        instrument::CommandsFor(instrument::Preset::kKeysightNoiseMarker);
    system::TcpConnection rotatorLine;
    system::TcpConnection analyserLine;
    instrument::TcpTransport rotatorTransport{rotatorLine};
    instrument::TcpTransport analyserTransport{analyserLine};
};

TEST_F(HandsFree, ThreeCyclesOnAndOffTheSource) {
    ScpiSimulator analyser(PointedScript());
    int positions = 0;
    Observer observer;
    observer.position = [&positions](const qlr::Pointed&) { ++positions; };
    const Outcome outcome = Run(analyser, CassA(), observer);
    ASSERT_TRUE(outcome.Whole()) << outcome.error;
    ASSERT_EQ(outcome.cycles.size(), 3u);
    // Hot answers -100.0, -99.8, -100.3 in turn (two a cycle), cold -103 everywhere else.
    const double hot[][2] = {{-100.0, -99.8}, {-100.3, -100.0}, {-99.8, -100.3}};
    const char* sides[] = {"+az", "-az", "+az"};
    for (std::size_t i = 0; i < 3; ++i) {
        const OnOffCycle& c = outcome.cycles[i];
        const double on =
            10 * std::log10((std::pow(10, hot[i][0] / 10) + std::pow(10, hot[i][1] / 10)) / 2);
        EXPECT_NEAR(c.onDbm, on, 1e-9) << i;
        EXPECT_NEAR(c.offDbm, -103.0, 1e-9) << i;
        EXPECT_NEAR(c.riseDb, on + 103.0, 1e-9) << i;
        EXPECT_STREQ(c.offSide, sides[i]);
        EXPECT_TRUE(WithinDeadband(c.onAsked, c.onReached, plan.deadbandDeg));
        EXPECT_TRUE(WithinDeadband(c.offAsked, c.offReached, plan.deadbandDeg));
        EXPECT_NEAR(c.onAsked.azimuthDeg, c.source.azimuthDeg, 1e-9);
    }
    EXPECT_GE(positions, 6);
}

TEST_F(HandsFree, FaultsEndTheRunAndStopTheAntenna) {
    {
        // The source sets below 1 degree after the first cycle.
        ScpiSimulator analyser(PointedScript());
        int asked = 0;
        const SourceAt base = CassA();
        const Outcome outcome = Run(analyser, [&](double utc) {
            std::optional<qlr::Pointed> p = base(utc);
            if (++asked > 1) {
                p->elevationDeg = 0.5;
            }
            return p;
        });
        EXPECT_EQ(outcome.error,
                  "the source stands at 0.50 degrees elevation, below 1: the run stops");
        EXPECT_EQ(outcome.cycles.size(), 1u);
    }
    rotatorLine.Close();
    analyserLine.Close();
    {
        // The analyser hangs up in the first cycle's cold readings: the antenna is stopped
        // on its way back.
        ScpiSimulator analyser(PointedScript(3));
        const Outcome outcome = Run(analyser, CassA());
        EXPECT_EQ(outcome.error.rfind("the analyser failed: ", 0), 0u) << outcome.error;
        EXPECT_TRUE(outcome.cycles.empty());
        EXPECT_TRUE(test_support::StandsStill(daemon.Port()));
    }
}

TEST_F(HandsFree, AStopEndsTheRunBetweenSteps) {
    ScpiSimulator analyser(PointedScript());
    Observer observer;
    observer.cycle = [this](const OnOffCycle&) { stop = true; };
    const Outcome outcome = Run(analyser, CassA(), observer);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
    EXPECT_EQ(outcome.cycles.size(), 1u);
}

} // namespace
} // namespace qlr::hands_free
