#include "on_off_run.h"

#include "gt/c_format.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace qlr::hands_free {
namespace {

constexpr double kSpeedOfLight = 299792458.0; // m/s
constexpr double kPi = 3.14159265358979323846;

double Wrap360(double azimuthDeg) {
    const double wrapped = std::fmod(azimuthDeg, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

std::string Where(const Pointed& p) {
    return FormatC("azimuth %.2f, elevation %.2f degrees", p.azimuthDeg, p.elevationDeg);
}

// A series' mean on a log scale: dBm from a power meter's W.
double MeanDbm(const std::vector<double>& readings, instrument::Unit unit) {
    const double mean = instrument::MeanReading(readings, unit);
    return unit == instrument::Unit::kWatt ? 10 * std::log10(mean * 1000) : mean;
}

class Run {
public:
    Run(const Plan& plan, rotator::Rotator& rotator, instrument::Session& analyser,
        const instrument::Commands& commands, Environment& environment, const Observer& observer)
        : plan_(plan), rotator_(rotator), analyser_(analyser), commands_(commands),
          environment_(environment), observer_(observer) {}

    // Each step false when the run ends there (error_ says why, or a stop was asked).
    bool MoveTo(const Pointed& asked, Pointed& reached) {
        Say("Pointing at " + Where(asked));
        if (!rotator_.Point({asked.azimuthDeg, asked.elevationDeg}, error_)) {
            return false;
        }
        const double deadline = environment_.NowUtc() + plan_.moveTimeoutS;
        while (true) {
            const std::optional<rotator::Pointing> at = rotator_.Position(error_);
            if (!at) {
                return false;
            }
            reached = {at->azimuthDeg, at->elevationDeg};
            if (observer_.position) {
                observer_.position(reached);
            }
            if (WithinDeadband(asked, reached, plan_.deadbandDeg)) {
                break;
            }
            if (environment_.NowUtc() > deadline) {
                error_ = FormatC("the antenna did not reach %s within %g s (it points at ",
                                 Where(asked).c_str(), plan_.moveTimeoutS) +
                         Where(reached) + ")";
                return false;
            }
            if (!environment_.Wait(kPollS)) {
                return false;
            }
        }
        return environment_.Wait(plan_.settleS);
    }

    bool Read(bool onSource, std::vector<double>& values) {
        Say(onSource ? "Reading on the source" : "Reading cold sky");
        for (int i = 0; i < plan_.readings; ++i) {
            if (environment_.StopAsked()) {
                return false;
            }
            const std::optional<double> value = analyser_.Read(commands_, error_);
            if (!value) {
                error_ = "the analyser failed: " + error_;
                return false;
            }
            values.push_back(*value);
            if (observer_.reading) {
                observer_.reading(*value, onSource);
            }
        }
        return true;
    }

    std::optional<Pointed> Source(const SourceAt& sourceAt, double utc) {
        const std::optional<Pointed> source = sourceAt(utc);
        if (!source) {
            error_ = "the sky cannot be computed for this time";
        } else if (source->elevationDeg < kLowestSourceDeg) {
            error_ = FormatC("the source stands at %.2f degrees elevation, below %g: the run "
                             "stops",
                             source->elevationDeg, kLowestSourceDeg);
            return std::nullopt;
        }
        return source;
    }

    bool Cycle(const SourceAt& sourceAt, int index, OnOffCycle& cycle) {
        const double utc = environment_.NowUtc();
        cycle.utc = static_cast<std::int64_t>(std::floor(utc));
        // Tracked: where the source stands now (it moves about 0.25 degrees a minute).
        const std::optional<Pointed> source = Source(sourceAt, utc);
        if (!source) {
            return false;
        }
        cycle.source = *source;
        cycle.onAsked = {Wrap360(source->azimuthDeg), source->elevationDeg};
        std::vector<double> on;
        if (!MoveTo(cycle.onAsked, cycle.onReached) || !Read(true, on)) {
            return false;
        }
        const OffPosition off = OffSource(*source, index, plan_);
        cycle.offAsked = off.at;
        cycle.offSide = off.side;
        std::vector<double> cold;
        if (!MoveTo(cycle.offAsked, cycle.offReached) || !Read(false, cold)) {
            return false;
        }
        const std::optional<instrument::YFactor> y = instrument::ComputeY(cold, on, commands_.unit);
        if (!y) {
            error_ = "the readings give no rise (a power of 0 or less)";
            return false;
        }
        cycle.onDbm = MeanDbm(on, commands_.unit);
        cycle.offDbm = MeanDbm(cold, commands_.unit);
        cycle.riseDb = y->yDb;
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    void Say(const std::string& text) {
        if (observer_.step) {
            observer_.step(text);
        }
    }

    const Plan& plan_;
    rotator::Rotator& rotator_;
    instrument::Session& analyser_;
    const instrument::Commands& commands_;
    Environment& environment_;
    const Observer& observer_;
    std::string error_;
};

} // namespace

double WallClock::NowUtc() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool WallClock::Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!StopAsked() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !StopAsked();
}

double BeamwidthDeg(double beamFactor, double frequencyMHz, double diameterM) {
    return beamFactor * kSpeedOfLight / (frequencyMHz * 1e6) / diameterM;
}

OffPosition OffSource(const Pointed& source, int cycle, const Plan& plan) {
    const bool plus = cycle % 2 == 0;
    const double offset = plan.offBeamwidths * plan.beamwidthDeg;
    if (source.elevationDeg > kOffInElevationAbove) {
        // Near the zenith an azimuth offset would take the antenna round: off in elevation,
        // below the source when above it would pass the zenith.
        const bool up = plus && source.elevationDeg + offset <= 90.0;
        return {{Wrap360(source.azimuthDeg), source.elevationDeg + (up ? offset : -offset)},
                up ? kOffSides[2] : kOffSides[3]};
    }
    const double cosine = std::cos(source.elevationDeg * kPi / 180.0);
    const double azimuthOffset = offset / cosine;
    return {
        {Wrap360(source.azimuthDeg + (plus ? azimuthOffset : -azimuthOffset)), source.elevationDeg},
        plus ? kOffSides[0] : kOffSides[1]};
}

bool WithinDeadband(const Pointed& asked, const Pointed& at, double deadbandDeg) {
    const double az = std::fabs(Wrap360(asked.azimuthDeg - at.azimuthDeg + 180.0) - 180.0);
    return az <= deadbandDeg && std::fabs(asked.elevationDeg - at.elevationDeg) <= deadbandDeg;
}

std::vector<double> Outcome::Rises() const {
    std::vector<double> rises;
    for (const OnOffCycle& c : cycles) {
        rises.push_back(c.riseDb);
    }
    return rises;
}

double Outcome::MeanRiseDb() const {
    double sum = 0.0;
    for (const OnOffCycle& c : cycles) {
        sum += std::pow(10.0, c.riseDb / 10);
    }
    return 10 * std::log10(sum / static_cast<double>(cycles.size()));
}

Outcome RunOnOff(const Plan& plan, const SourceAt& sourceAt, rotator::Rotator& rotator,
                 instrument::Session& analyser, const instrument::Commands& commands,
                 Environment& environment, const Observer& observer) {
    Outcome outcome;
    Run run(plan, rotator, analyser, commands, environment, observer);
    for (int i = 0; i < plan.cycles; ++i) {
        OnOffCycle cycle;
        if (!run.Cycle(sourceAt, i, cycle)) {
            outcome.error = run.Error();
            outcome.stopped = outcome.error.empty() || environment.StopAsked();
            if (outcome.stopped) {
                outcome.error.clear();
            }
            std::string ignored;
            rotator.Stop(ignored); // when the rotator is still reachable
            return outcome;
        }
        outcome.cycles.push_back(cycle);
        if (observer.cycle) {
            observer.cycle(cycle);
        }
    }
    return outcome;
}

} // namespace qlr::hands_free
