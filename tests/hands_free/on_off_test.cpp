// Hands-free cycles against a real rotctld (the dummy rotator) and the simulated analyser
// that asks it where the antenna points.

#include "gt/test_setup.h"
#include "hands_free/on_off_run.h"
#include "instrument/tcp_transport.h"
#include "sky/sky.h"
#include "support/pointed_analyser.h"
#include "support/rotctld_daemon.h"
#include "support/scpi_simulator.h"

#include <atomic>
#include <chrono>
#include <cstdio>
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
    // On the sky: an azimuth step shrinks as cos(el).
    EXPECT_TRUE(WithinDeadband({100, 60}, {100.3, 60}, 0.2));
    EXPECT_NEAR(SeparationDeg({10, 0}, {10.001, 0}), 0.001, 1e-9);
    // A tenth of the beam, never above 0.2 degrees: 20 GHz on 13 m.
    EXPECT_NEAR(DefaultDeadbandDeg(BeamwidthDeg(70, 20000, 13)), 0.00807, 1e-5);
    EXPECT_EQ(DefaultDeadbandDeg(3.0), 0.2);
    Plan given;
    given.beamwidthDeg = 0.5;
    EXPECT_EQ(given.Deadband(), 0.05);
    given.deadbandDeg = 0.3;
    EXPECT_EQ(given.Deadband(), 0.3);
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
    system::TcpConnection rotatorLine{rotator::kPeerName};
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
        // Where the antenna answered it stood: within the deadband of the source.
        EXPECT_LE(c.onErrorMaxDeg, plan.deadbandDeg);
        EXPECT_GT(c.onErrorMaxDeg, 0.0);
        EXPECT_LT(SeparationDeg(c.onReached, c.source), 0.5);
        EXPECT_TRUE(WithinDeadband(c.offAsked, c.offReached, plan.deadbandDeg));
    }
    EXPECT_GE(positions, 6);
}

TEST_F(HandsFree, FaultsEndTheRunAndStopTheAntenna) {
    {
        // The source sets below 1 degree after the first cycle.
        ScpiSimulator analyser(PointedScript());
        bool set = false;
        const SourceAt base = CassA();
        Observer observer;
        observer.cycle = [&set](const OnOffCycle&) { set = true; };
        const Outcome outcome = Run(
            analyser,
            [&](double utc) {
                std::optional<qlr::Pointed> p = base(utc);
                if (set) {
                    p->elevationDeg = 0.5;
                }
                return p;
            },
            observer);
        EXPECT_EQ(outcome.error,
                  "the source stands at 0.50 degrees elevation, below 1: the run stops");
        EXPECT_EQ(outcome.cycles.size(), 1u);
        EXPECT_TRUE(outcome.antennaStopped) << outcome.stopError;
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
    rotatorLine.Close();
    analyserLine.Close();
    {
        // The rotator dies after the first cycle: named, and the antenna could not be
        // told to stop.
        ScpiSimulator analyser(PointedScript());
        Observer observer;
        observer.cycle = [this](const OnOffCycle&) { daemon.Kill(); };
        const Outcome outcome = Run(analyser, CassA(), observer);
        EXPECT_EQ(outcome.cycles.size(), 1u);
        EXPECT_NE(outcome.error.find("the rotator closed the connection"), std::string::npos)
            << outcome.error;
        EXPECT_FALSE(outcome.antennaStopped);
        EXPECT_EQ(outcome.ErrorLine().find("the instrument"), std::string::npos)
            << outcome.ErrorLine();
        EXPECT_NE(outcome.ErrorLine().find("; the antenna could not be told to stop ("),
                  std::string::npos)
            << outcome.ErrorLine();
    }
}

// No rise at all (the beam never on the source): said in the run's words, no option named.
TEST_F(HandsFree, ARunWithoutARiseLostTheSource) {
    ScpiSimulator::Script script;
    script.live = [] { return std::string("-103.000"); };
    ScpiSimulator analyser(script);
    plan.cycles = 2;
    const Outcome outcome = Run(analyser, CassA());
    EXPECT_EQ(outcome.cycles.size(), 2u);
    EXPECT_EQ(outcome.error, "the antenna lost the source (cycle 1: rise 0.0000 dB)");
    EXPECT_TRUE(outcome.antennaStopped) << outcome.stopError;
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

// The rotator's and the analyser's connections of a run.
struct Lines {
    Lines(int rotctldPort, int analyserPort) {
        std::string why;
        if (!rotatorLine.Connect("127.0.0.1", rotctldPort, 2000, why) ||
            !analyserLine.Connect("127.0.0.1", analyserPort, 2000, why)) {
            error = "not connected: " + why;
        }
    }
    std::string error; // empty once both are connected
    system::TcpConnection rotatorLine{rotator::kPeerName};
    system::TcpConnection analyserLine;
    instrument::TcpTransport rotatorTransport{rotatorLine};
    instrument::TcpTransport analyserTransport{analyserLine};
    rotator::RotctldRotator rotator{rotatorTransport, std::chrono::milliseconds(3000)};
    instrument::Session session{analyserTransport, std::chrono::milliseconds(3000)};
};

// A narrow beam (20 GHz on 13 m: 0.081 degrees) on the Sun, the analyser answering a
// Gaussian beam around the Sun's true place at each instant: the slew from the dummy's rest
// takes long enough for the Sun to move about a beamwidth. Followed through the slew and the
// readings, the rise is the true one within what a G/T of 10 log10(Y - 1) turns into 0.1 dB.
TEST(HandsFreeNarrow, TheSunFollowedGivesTheTrueFigure) {
    RotctldDaemon daemon;
    if (!daemon.Failure().empty()) {
        GTEST_SKIP() << daemon.Failure();
    }
    const std::optional<sky::Site> site = test_support::SiteWhere(sky::Body::kSun, 60, 120, 25, 60);
    ASSERT_TRUE(site);
    const sky::RefractionAir air = sky::RefractionAirOf(site->heightM, {});
    const SourceAt sun = [site = *site, air](double utc) {
        return sky::PointingAt(site, utc, kSourceSolar, air);
    };
    Plan plan;
    plan.cycles = 2;
    plan.readings = 3;
    plan.beamwidthDeg = BeamwidthDeg(70, 20000, 13);
    plan.settleS = 0.5;
    plan.moveTimeoutS = 60;
    ScpiSimulator::Script script;
    auto pointed =
        std::make_shared<PointedAnalyser>(daemon.Port(), *site, sky::Body::kSun, plan.beamwidthDeg);
    pointed->gaussianAround = [sun](double utc) {
        const qlr::Pointed p = *sun(utc);
        return std::pair{p.azimuthDeg, p.elevationDeg};
    };
    script.live = [pointed] { return (*pointed)(); };
    ScpiSimulator analyser(script);
    Lines lines(daemon.Port(), analyser.Port());
    ASSERT_EQ(lines.error, "");
    WallClock clock([] { return false; });
    const Outcome outcome =
        RunOnOff(plan, sun, lines.rotator, lines.session,
                 instrument::CommandsFor(instrument::Preset::kKeysightNoiseMarker), clock, {});
    ASSERT_TRUE(outcome.Whole()) << outcome.ErrorLine();
    EXPECT_EQ(outcome.azimuthRangeFrom, "the rotator");
    const double trueYMinusOne = std::pow(10, 0.3) - 1; // -100 against -103 dBm/Hz
    const double measured = std::pow(10, outcome.MeanRiseDb() / 10) - 1;
    const double off = 10 * std::log10(measured / trueYMinusOne);
    EXPECT_NEAR(off, 0, 0.1);
    std::printf("narrow beam: G/T %+.4f dB from the true figure; pointing within", off);
    for (const OnOffCycle& c : outcome.cycles) {
        std::printf(" %.4f (%d re-pointings)", c.onErrorMaxDeg, c.repoints);
    }
    std::printf(" degrees, beam %.4f\n", plan.beamwidthDeg);
    for (const OnOffCycle& c : outcome.cycles) {
        EXPECT_LE(c.onErrorMaxDeg, plan.Deadband()) << c.riseDb;
    }
}

// A rotator set up for -180..180 (it says so itself) and a source in the west: sent as a
// negative azimuth. And the equivalent azimuth nearest the antenna, never across a limit.
TEST(HandsFreeRange, TheRotatorsOwnAzimuths) {
    const struct {
        double azimuth, min, max, current;
        std::optional<double> sent;
    } rows[] = {
        {200.8, -180, 180, 0, -159.2},    {5, -180, 450, 355, 365},
        {355, -180, 450, 5, -5},          {355, 0, 360, 5, 355},
        {10, 0, 450, 400, 370},           {190, -90, 90, 0, std::nullopt},
        {359.99, -180, 180, -170, -0.01},
    };
    for (const auto& r : rows) {
        const std::optional<double> sent =
            rotator::AzimuthWithin(r.azimuth, {r.min, r.max}, r.current);
        ASSERT_EQ(sent.has_value(), r.sent.has_value()) << r.azimuth;
        if (sent) {
            EXPECT_NEAR(*sent, *r.sent, 1e-9) << r.azimuth << " from " << r.current;
        }
    }
    EXPECT_FALSE(rotator::ParseAzimuthRange("180,-180"));
    EXPECT_FALSE(rotator::ParseAzimuthRange("0"));
    EXPECT_NEAR(rotator::ParseAzimuthRange("-180, 180")->minDeg, -180, 0);

    RotctldDaemon daemon({"-C", "min_az=-180,max_az=180"});
    if (!daemon.Failure().empty()) {
        GTEST_SKIP() << daemon.Failure();
    }
    // Cas A in the west, not far from the dummy's rest: the first move is short.
    const std::optional<sky::Site> site =
        test_support::SiteWhere(sky::Body::kCassA, 300, 345, 10, 40);
    ASSERT_TRUE(site);
    const SourceAt cassA = [site = *site](double utc) {
        return sky::PointingAt(site, utc, kSourceCassA);
    };
    Plan plan;
    plan.cycles = 2;
    plan.readings = 1;
    plan.beamwidthDeg = 3;
    plan.offBeamwidths = 1.2;
    plan.settleS = 0.1;
    plan.moveTimeoutS = 60;
    ScpiSimulator::Script script;
    auto pointed = std::make_shared<PointedAnalyser>(daemon.Port(), *site, sky::Body::kCassA, 3);
    script.live = [pointed] { return (*pointed)(); };
    ScpiSimulator analyser(script);
    Lines lines(daemon.Port(), analyser.Port());
    ASSERT_EQ(lines.error, "");
    std::vector<double> azimuths;
    Observer observer;
    observer.position = [&azimuths](const qlr::Pointed& at) { azimuths.push_back(at.azimuthDeg); };
    WallClock clock([] { return false; });
    const Outcome outcome = RunOnOff(
        plan, cassA, lines.rotator, lines.session,
        instrument::CommandsFor(instrument::Preset::kKeysightNoiseMarker), clock, observer);
    ASSERT_TRUE(outcome.Whole()) << outcome.ErrorLine();
    EXPECT_EQ(outcome.azimuthRangeFrom, "the rotator");
    EXPECT_EQ(outcome.azimuthRange.minDeg, -180);
    EXPECT_EQ(outcome.azimuthRange.maxDeg, 180);
    ASSERT_FALSE(azimuths.empty());
    EXPECT_LT(azimuths.back(), 0) << "the west as a negative azimuth";
    EXPECT_GT(outcome.cycles[0].riseDb, 2.5);
}

// A rotator whose drive sits 2 degrees off every position asked, and whose first answer
// after each "P" is the position asked (the real daemon, its requests shifted): the run
// asks again before and after each reading, never reads off the source, and stops naming
// the rotator.
class OffsetDrive final : public rotator::Rotator {
public:
    explicit OffsetDrive(rotator::Rotator& real) : real_(real) {}
    bool Point(const rotator::Pointing& to, std::string& error) override {
        asked_ = to;
        claimAsked_ = true;
        return real_.Point({to.azimuthDeg + 2, to.elevationDeg}, error);
    }
    std::optional<rotator::Pointing> Position(std::string& error) override {
        const std::optional<rotator::Pointing> at = real_.Position(error);
        if (at && claimAsked_) {
            claimAsked_ = false;
            return asked_;
        }
        return at;
    }
    bool Stop(std::string& error) override { return real_.Stop(error); }
    std::optional<rotator::AzimuthRange> Range(std::string& error) override {
        return real_.Range(error);
    }

private:
    rotator::Rotator& real_;
    rotator::Pointing asked_;
    bool claimAsked_ = false;
};

TEST_F(HandsFree, AnAntennaThatSitsOffIsNeverReadAsOnTheSource) {
    ScpiSimulator analyser(PointedScript());
    plan.deadbandDeg = 0.2;
    Lines lines(daemon.Port(), analyser.Port());
    ASSERT_EQ(lines.error, "");
    OffsetDrive drive(lines.rotator);
    int readings = 0;
    Observer observer;
    observer.reading = [&readings](double, bool) { ++readings; };
    const Outcome outcome =
        RunOnOff(plan, CassA(), drive, lines.session, commands, clock, observer);
    EXPECT_FALSE(outcome.Whole());
    EXPECT_TRUE(outcome.cycles.empty());
    EXPECT_EQ(readings, 0) << "a reading taken 2 degrees off the source";
    EXPECT_NE(outcome.error.find("the rotator"), std::string::npos) << outcome.error;
    EXPECT_TRUE(outcome.antennaStopped) << outcome.stopError;
}

} // namespace
} // namespace qlr::hands_free
