// quillary-cli auto against a real rotctld (the dummy rotator) and the simulated analyser
// that asks it where the antenna points.

#include "support/cli_runner.h"
#include "support/pointed_analyser.h"
#include "support/rotctld_daemon.h"
#include "support/scpi_simulator.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

namespace qlr::test_support {
namespace {

// The wavelength is 299792458 / 2250e6, about 0.133 m; 70 times that over 3 m gives 3.11 degrees.
// The 3 has to match the --size that Args passes, or the simulated beam and the program's idea of
// it drift apart.
constexpr double kBeamwidth = 70 * 299792458.0 / 2250e6 / 3; // 3 m at 2250 MHz, about 3.1

// quillary-cli in the background, its output in files, for signals and faults mid-run.
class Background {
public:
    // Its output in name.out and name.err in the folder.
    Background(const std::filesystem::path& dir, const std::string& name, const std::string& args)
        : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
        // The shell command starts with exec, so the shell is replaced by the program and pid_ is
        // the program itself: a signal reaches it directly. If the exec fails, _exit leaves the
        // child at once, without running the test process's own cleanup a second time.
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execl("/bin/sh", "sh", "-c", ("exec " + CliCommand() + " " + args).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // Waits until standard output holds the text (or the program ended).
    bool WaitForOutput(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
        // The output file is read again from the start on every pass, so the text is found however
        // the writes were split up.
        while (Slurp(out_).find(text) == std::string::npos) {
            // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended.
            // In the latter case the child has been reaped and raw_ holds its status, so Wait must
            // not wait for it again.
            if (::waitpid(pid_, &raw_, WNOHANG) == pid_ ||
                std::chrono::steady_clock::now() > deadline) {
                ended_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    Outcome Wait() {
        if (!ended_) {
            ::waitpid(pid_, &raw_, 0);
        }
        // A status of -1 means that the program was killed by a signal. A test that expects 130 or
        // 143 therefore passes only if the program caught the signal and exited by itself.
        return {WIFEXITED(raw_) ? WEXITSTATUS(raw_) : -1, Slurp(out_), Slurp(err_)};
    }

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
    int raw_ = 0;
    bool ended_ = false;
};

class CliAuto : public ::testing::Test {
protected:
    // Declared before the analyser and so destroyed after it, because the simulated analyser asks
    // this daemon where the antenna points.
    std::unique_ptr<RotctldDaemon> daemon;
    // Empty until StartAnalyser has run. Args reads its port, so every test calls StartAnalyser
    // first.
    std::unique_ptr<ScpiSimulator> analyser;
    std::optional<sky::Site> site;
    std::filesystem::path dir;

    void SetUp() override {
        daemon = std::make_unique<RotctldDaemon>();
        // Where the daemon cannot be started, the tests are skipped with its reason and not
        // failed. A skip in SetUp also keeps the test body from running.
        if (!daemon->Failure().empty()) {
            GTEST_SKIP() << daemon->Failure();
        }
        // Cas A near the dummy's rest at 0, 0: the first move takes seconds.
        site = SiteWhere(sky::Body::kCassA, 15, 60, 12, 45);
        ASSERT_TRUE(site);
        // The process id and the test name keep tests running side by side out of each other's
        // files.
        dir = std::filesystem::temp_directory_path() /
              ("qlr_auto_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The default of -1 sets no hang-up. A second call replaces the analyser, so the options must
    // be built after it to carry the new port.
    void StartAnalyser(int closeAfter = -1) {
        ScpiSimulator::Script script;
        auto pointed =
            std::make_shared<PointedAnalyser>(daemon->Port(), *site, sky::Body::kCassA, kBeamwidth);
        // The lambda holds a shared pointer of its own, which keeps the pointed analyser alive
        // after this function returns.
        script.live = [pointed] { return (*pointed)(); };
        script.closeAfter = closeAfter;
        analyser = std::make_unique<ScpiSimulator>(script);
    }

    std::string SiteOption() const {
        // std::to_string writes six decimals, so the program's site differs from the simulator's
        // by less than a millionth of a degree, far below the 0.1 degree deadband.
        return std::to_string(site->latitudeDeg) + "," + std::to_string(site->longitudeDeg);
    }

    // The run's options: 3 m at 2250 MHz, off by 1.2 beamwidths, short settles.
    std::string Args(const std::string& more = "", const std::string& cycles = "3") const {
        // The rotator comes first and the instrument second on purpose: some tests cut the string
        // at " --instrument" to put another rotator in front. Off-source means 1.2 x 3.11, about
        // 3.7 degrees away.
        return "auto --rotator " + daemon->Address() +
               " --instrument 127.0.0.1:" + std::to_string(analyser->Port()) +
               " --source cass-a --size 3 --site " + SiteOption() + " --year 2026 --cycles " +
               cycles +
               " --readings 2 --off-beamwidths 1.2 --deadband-deg 0.1 "
               "--settle-s 0.1 " +
               more;
    }
};

TEST_F(CliAuto, ThreeCyclesGiveTheFigureOfGtWithTheirRises) {
    StartAnalyser();
    const std::string report = (dir / "r.qrp").string();
    const Outcome o = RunCli(Args("--json --report '" + report +
                                  "' --antenna-id DISH-3 --polarization rhcp --transmitter off"));
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json run = nlohmann::json::parse(o.out);
    ASSERT_EQ(run["cycles"].size(), 3u);
    // The side changes from cycle to cycle, so three cycles give plus, minus, plus.
    const char* sides[] = {"+az", "-az", "+az"};
    std::vector<double> rises;
    for (std::size_t i = 0; i < 3; ++i) {
        const nlohmann::json& c = run["cycles"][i];
        EXPECT_EQ(c["off_side"], sides[i]);
        EXPECT_NEAR(c["off_dbm"].get<double>(), -103.0, 1e-9); // cold off the source
        EXPECT_GT(c["on_dbm"].get<double>(), -100.31);         // hot on it
        // The tolerance is the deadband passed in Args. The off position below must be more than
        // one beamwidth away, which the 3.7 degrees asked for exceed by more than that deadband.
        EXPECT_NEAR(c["on_reached"]["az_deg"].get<double>(), c["source_az_deg"].get<double>(), 0.1);
        EXPECT_GT(
            std::fabs(c["off_reached"]["az_deg"].get<double>() - c["source_az_deg"].get<double>()),
            kBeamwidth);
        rises.push_back(c["rise_db"].get<double>());
    }
    // The printed arguments carry the three rises; gt with them gives the same figure.
    std::string gtArgs;
    for (const auto& arg : run["gt_args"]) {
        gtArgs += " " + arg.get<std::string>();
    }
    char readings[64];
    // %g keeps six significant digits, the form in which the arguments must carry the rises.
    std::snprintf(readings, sizeof readings, "--delta-readings %g,%g,%g", rises[0], rises[1],
                  rises[2]);
    EXPECT_NE(gtArgs.find(readings), std::string::npos) << gtArgs;
    // Source, size, site and year are repeated here; the other arguments come from the run's own
    // output. The whole result objects must then be equal, not just the G/T.
    const Outcome gt = RunCli("gt --source cass-a --size 3 --site " + SiteOption() +
                              " --year 2026 --json" + gtArgs);
    ASSERT_EQ(gt.status, 0) << gt.err;
    EXPECT_EQ(nlohmann::json::parse(gt.out), run["result"]);

    // The report's record keeps the cycles and the analyser beside the figure.
    const std::string record = Slurp(report + ".jsonl");
    // The record holds one JSON object per line, so only the text before the first line break is
    // parsed.
    const nlohmann::json line = nlohmann::json::parse(record.substr(0, record.find('\n')));
    EXPECT_EQ(line["cycles"], run["cycles"]);
    EXPECT_EQ(line["instrument"], "Quillary Test,Simulated Analyser,0001,1.0");
    EXPECT_EQ(line["gt"], run["result"]["gt"]);
}

TEST_F(CliAuto, FaultsSayWhyInOneLine) {
    StartAnalyser();
    {
        // The source below the rotator's lowest elevation: refused, exit 1.
        const double el = SourceNow(*site, sky::Body::kCassA).elevationRefractedDeg;
        // Cutting off the decimals and adding 2 puts the limit between 1 and 2 degrees above the
        // source: an elevation of 30.7 gives 32. That margin keeps the source below the limit
        // while it moves during the run.
        RotctldDaemon limited({"-C", "min_el=" + std::to_string(static_cast<int>(el) + 2)});
        ASSERT_EQ(limited.Failure(), "");
        const std::string args = Args();
        const Outcome o =
            RunCli("auto --rotator " + limited.Address() + args.substr(args.find(" --instrument")));
        EXPECT_EQ(o.status, 1);
        // rfind with position 0 can only match at the start, so this checks a prefix.
        EXPECT_EQ(o.err.rfind("quillary-cli: the rotator refused 'P ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("(RPRT -1: outside its limits?); the antenna was told to stop\n"),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    {
        // A move that cannot arrive in time (the dummy turns about 6 degrees a second): the
        // antenna is stopped where it got to.
        const Outcome o = RunCli(Args("--move-timeout-s 0.5"));
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("the antenna did not reach azimuth "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("within 0.5 s (it points at azimuth "), std::string::npos) << o.err;
        // Asked of the rotator itself, so the check does not rest on what the program says it did.
        EXPECT_TRUE(StandsStill(daemon->Port())) << "the antenna still moves";
    }
    {
        // Nobody at the rotator's port.
        const std::string args = Args();
        const Outcome o = RunCli("auto --rotator 127.0.0.1:" + std::to_string(FreePort()) +
                                 args.substr(args.find(" --instrument")));
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.rfind("quillary-cli: rotator 127.0.0.1:", 0), 0u) << o.err;
    }
    {
        // Options that cannot serve end the run before anything moves.
        const Outcome o = RunCli(Args("", "0"));
        // Status 2 stands for options that cannot serve, while the faults met during a run above
        // give 1.
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "quillary-cli: --cycles: '0' is not from 1 to 1000\n");
        const Outcome range = RunCli(Args("--azimuth-range 180,-180"));
        EXPECT_EQ(range.status, 2);
        EXPECT_EQ(
            range.err.rfind("quillary-cli: --azimuth-range: '180,-180' is not two numbers", 0), 0u)
            << range.err;
    }
    {
        // A range given that leaves the source out: said before anything else moves.
        const double az = SourceNow(*site, sky::Body::kCassA).azimuthDeg;
        // The range is taken from the other half of the circle: a source at 200 gets 0 to 170, one
        // at 40 gets 190 to 350. Either way it lies at least 10 degrees outside.
        const std::string range = az > 180 ? "0,170" : "190,350";
        const Outcome o = RunCli(Args("--azimuth-range " + range));
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("is outside the rotator's range"), std::string::npos) << o.err;
    }
}

TEST_F(CliAuto, TheRotatorGoneOrTheAnalyserFailingMidRun) {
    StartAnalyser(5); // hangs up in the second cycle
    const Outcome analyserGone = RunCli(Args("--report '" + (dir / "a.qrp").string() + "'" +
                                             " --antenna-id A --polarization rhcp "
                                             "--transmitter off"));
    EXPECT_EQ(analyserGone.status, 1);
    EXPECT_NE(analyserGone.err.find("quillary-cli: the analyser failed: "), std::string::npos)
        << analyserGone.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.qrp")) << "nothing half written";

    // A fresh analyser that does not hang up, so that the rotator is the only thing to fail in the
    // second run.
    StartAnalyser();
    Background run(dir, "gone", Args());
    // Once this text is out, the run is known to be under way, so the kill lands in the middle of
    // it. The message calls Wait only when the assertion fails.
    ASSERT_TRUE(run.WaitForOutput("Cycle 1 ")) << run.Wait().err;
    daemon->Kill();
    const Outcome o = run.Wait();
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("the rotator closed the connection"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("; the antenna could not be told to stop ("), std::string::npos) << o.err;
    // The simulated analyser needs the rotator too and loses it at the same moment. The message
    // must name the rotator as the cause and not the instrument.
    EXPECT_EQ(o.err.find("the instrument"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST_F(CliAuto, SignalsStopTheAntennaAndWriteNothing) {
    StartAnalyser();
    // The statuses follow the shell's custom of 128 plus the signal number: SIGINT is 2 and gives
    // 130, SIGTERM is 15 and gives 143.
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        // The signal number in the name gives each pass its own report and output files, s2 and
        // s15.
        const std::filesystem::path report = dir / ("s" + std::to_string(signal) + ".qrp");
        Background run(dir, report.stem().string(),
                       Args("--report '" + report.string() +
                            "' --antenna-id A --polarization rhcp --transmitter off"));
        ASSERT_TRUE(run.WaitForOutput("Cycle 1 ")) << run.Wait().err;
        run.Signal(signal);
        const Outcome o = run.Wait();
        EXPECT_EQ(o.status, status);
        // The whole of standard error is compared, so any further line would fail the test.
        EXPECT_EQ(o.err, "quillary-cli: stopped: the antenna was told to stop; nothing written\n");
        EXPECT_FALSE(std::filesystem::exists(report));
        EXPECT_TRUE(StandsStill(daemon->Port())) << "the antenna still moves";
    }
}

} // namespace
} // namespace qlr::test_support
