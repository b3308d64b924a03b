/*
 * Runs an on-off test cycle by cycle: aims the antenna ahead of the moving source, follows the
 * source while the analyser reads, then moves to cold sky, reads again and turns the two series
 * into a rise in dB. RunOnOff drives one Run object, whose Start has to succeed before the first
 * Cycle because it sets the azimuth range and the antenna's first position. A step that returns
 * false ends the run; the reason is left in error_, and an empty reason counts as a stop on
 * request. The steps share at_, the rotator's last answer, so a check on the pointing is only as
 * fresh as the Ask before it.
 */
#include "on_off_run.h"

#include "gt/c_format.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace qlr::hands_free {
namespace {

// How far ahead the source's rate is taken, seconds.
constexpr double kRateSpanS = 10.0;
// A source that drifts a deadband faster than this is not led further ahead, seconds.
constexpr double kLongestLeadS = 60.0;

std::string Where(const Pointed& p) {
    return FormatC("azimuth %.3f, elevation %.3f degrees", p.azimuthDeg, p.elevationDeg);
}

// A series' mean on a log scale: dBm from a power meter's W.
double MeanDbm(const std::vector<double>& readings, instrument::Unit unit) {
    const double mean = instrument::MeanReading(readings, unit);
    // Watts times 1000 are milliwatts: a mean of 0.001 W gives 0 dBm. The other units are
    // logarithmic already and pass through, so a dBm/Hz series stays per hertz.
    return unit == instrument::Unit::kWatt ? 10 * std::log10(mean * 1000) : mean;
}

// Keeps references to what it is given, so the plan, the devices and the callbacks must outlive
// it. One object serves the whole run, which lets the speed seen in one cycle help the aim of the
// next.
class Run {
public:
    Run(const Plan& plan, const SourceAt& sourceAt, rotator::Rotator& rotator,
        instrument::Session& analyser, const instrument::Commands& commands,
        Environment& environment, const Observer& observer)
        : plan_(plan), deadband_(plan.Deadband()), sourceAt_(sourceAt), rotator_(rotator),
          analyser_(analyser), commands_(commands), environment_(environment), observer_(observer) {
    }

    // Where the antenna stands now and the azimuths the rotator takes.
    bool Start(Outcome& outcome) {
        // The plan's range wins over the rotator's own; with neither, range_ keeps its type's
        // default. The text in why is dropped, since a rotator that cannot tell its range does not
        // end the run.
        if (plan_.azimuthRange) {
            range_ = *plan_.azimuthRange;
            outcome.azimuthRangeFrom = "given";
        } else if (std::string why; const auto own = rotator_.Range(why)) {
            range_ = *own;
            outcome.azimuthRangeFrom = "the rotator";
        } else {
            outcome.azimuthRangeFrom = "assumed";
        }
        outcome.azimuthRange = range_;
        Say(FormatC("Azimuths from %g to %g degrees (%s)", range_.minDeg, range_.maxDeg,
                    outcome.azimuthRangeFrom.c_str()));
        // Send picks the azimuth nearest at_ and AheadOfArrival measures the travel from it, so
        // neither may run before this first answer.
        return Ask();
    }

    bool Cycle(int index, OnOffCycle& cycle) {
        // Keep and ReadOn write their counts and errors through this pointer, so they must run
        // inside a Cycle call, while the caller's object lives.
        cycle_ = &cycle;
        const double utc = environment_.NowUtc();
        cycle.utc = static_cast<std::int64_t>(std::floor(utc));
        const std::optional<Pointed> source = Source(utc);
        if (!source) {
            return false;
        }
        cycle.source = *source;
        std::vector<double> on;
        if (!Acquire(cycle.onAsked) || !ReadOn(on)) {
            return false;
        }
        // at_ comes from the last Ask in ReadOn: this is where the antenna stood after the
        // readings, not where it first arrived.
        cycle.onReached = at_;
        // Off the source as it stands now, at the off phase's own time.
        const std::optional<Pointed> now = Source(environment_.NowUtc());
        if (!now) {
            return false;
        }
        const OffPosition off = OffSource(*now, index, plan_);
        cycle.offAsked = off.at;
        cycle.offSide = off.side;
        std::vector<double> cold;
        // The off position stays fixed for the whole phase. The Ask after the readings makes
        // offReached the place where the antenna stood at their end.
        if (!MoveTo(cycle.offAsked) || !environment_.Wait(plan_.settleS) || !Read(false, cold) ||
            !Ask()) {
            return false;
        }
        cycle.offReached = at_;
        // Cold goes first; swapped, the rise would change its sign. ComputeY pairs the series by
        // index and needs them equally long, which holds because both phases collect
        // plan_.readings values.
        const std::optional<instrument::YFactor> y = instrument::ComputeY(cold, on, commands_.unit);
        if (!y) {
            error_ = "the readings give no rise (a power of 0 or less)";
            return false;
        }
        // Both means are taken in linear power, so onDbm minus offDbm equals riseDb apart from
        // rounding.
        cycle.onDbm = MeanDbm(on, commands_.unit);
        cycle.offDbm = MeanDbm(cold, commands_.unit);
        cycle.riseDb = y->yDb;
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    void Say(const std::string& text) {
        // Calling an empty std::function throws, so each callback is tested before use and a front
        // end may leave out those it does not need.
        if (observer_.step) {
            observer_.step(text);
        }
    }

    std::optional<Pointed> Source(double utc) {
        const std::optional<Pointed> source = sourceAt_(utc);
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

    // Where the antenna stands ("p"): at_, and how fast it has been seen to move.
    bool Ask() {
        const std::optional<rotator::Pointing> at = rotator_.Position(error_);
        if (!at) {
            return false;
        }
        const double now = environment_.NowUtc();
        const Pointed was = at_;
        at_ = {at->azimuthDeg, at->elevationDeg};
        // Skipped for the first answer, which has no earlier place to compare with, and when the
        // clock has not moved on, which would divide by zero or give a negative speed. The maximum
        // is kept because polls at rest would pull an average down: 10 degrees in 2 s gives 5
        // degrees/s, and a later poll at standstill leaves that as it is.
        if (askedAt_ > 0 && now > askedAt_) {
            speedDegS_ = std::max(speedDegS_, AxisDistanceDeg(was, at_) / (now - askedAt_));
        }
        askedAt_ = now;
        if (observer_.position) {
            observer_.position(at_);
        }
        return true;
    }

    // "P" with the azimuth inside the rotator's range nearest the antenna's own.
    bool Send(const Pointed& to) {
        const std::optional<double> azimuth =
            rotator::AzimuthWithin(to.azimuthDeg, range_, at_.azimuthDeg);
        if (!azimuth) {
            error_ = FormatC("azimuth %.3f is outside the rotator's range, %g to %g degrees",
                             Wrap360(to.azimuthDeg), range_.minDeg, range_.maxDeg);
            return false;
        }
        Say("Pointing at " + Where(to));
        return rotator_.Point({*azimuth, to.elevationDeg}, error_);
    }

    // Polls until the antenna stands within the deadband of where done() says it should.
    bool Arrive(const std::function<Pointed()>& target) {
        // The target is asked for again at each poll, so a fixed place and a moving source work
        // alike. The deadline is looked at after the position, so an antenna found in place is
        // accepted even when that poll comes late.
        const double deadline = environment_.NowUtc() + plan_.moveTimeoutS;
        while (true) {
            if (!Ask()) {
                return false;
            }
            const Pointed want = target();
            if (WithinDeadband(want, at_, deadband_)) {
                return true;
            }
            if (environment_.NowUtc() > deadline) {
                error_ = FormatC("the antenna did not reach %s within %g s (it points at ",
                                 Where(want).c_str(), plan_.moveTimeoutS) +
                         Where(at_) + ")";
                return false;
            }
            // Wait returns false when a stop was asked for; error_ is left alone, so no failure is
            // reported for it.
            if (!environment_.Wait(kPollS)) {
                return false;
            }
        }
    }

    bool MoveTo(const Pointed& asked) {
        return Send(asked) && Arrive([asked] { return asked; });
    }

    // How far ahead of the source the antenna is pointed: the time it takes the source
    // to drift a third of the deadband, so that it passes through the middle.
    double LeadS(double utc) {
        // Asked of sourceAt_ directly and not through Source: a time the sky cannot give costs
        // only the lead, without an error and without ending the run.
        const std::optional<Pointed> now = sourceAt_(utc);
        const std::optional<Pointed> later = sourceAt_(utc + kRateSpanS);
        if (!now || !later) {
            return 0.0;
        }
        const double rate = SeparationDeg(*now, *later) / kRateSpanS;
        // With a deadband of 0.1 degrees and a drift of 0.00417 degrees/s the lead is 0.0333 /
        // 0.00417, about 8 s. A rate of 0 would divide by zero, and a very small one would put the
        // aim far ahead without the limit.
        return rate > 0 ? std::min(deadband_ / 3 / rate, kLongestLeadS) : 0.0;
    }

    // Where the source stands at the moment the antenna, setting off now, would arrive.
    std::optional<Pointed> AheadOfArrival() {
        const double now = environment_.NowUtc();
        const std::optional<Pointed> source = Source(now);
        if (!source) {
            return std::nullopt;
        }
        // Until the antenna has been seen to move, its speed is 0 and the travel time is left out;
        // the aim then rests on the lead alone, and Keep corrects what is missing.
        double travelS = 0.0;
        if (speedDegS_ > 0) {
            // 40 degrees at 5 degrees/s take 8 s. The limit matters when only a tiny movement has
            // been seen so far: the low speed would otherwise stretch the travel time without
            // bound.
            travelS = std::min(AxisDistanceDeg(at_, *source) / speedDegS_, plan_.moveTimeoutS);
            // The source has moved meanwhile: once more from where it will be.
            if (const std::optional<Pointed> then = sourceAt_(now + travelS)) {
                travelS = std::min(AxisDistanceDeg(at_, *then) / speedDegS_, plan_.moveTimeoutS);
            }
        }
        // Through Source once more, so the elevation limit holds for the moment of arrival too: a
        // source that will have set by then ends the run before the antenna sets off.
        return Source(now + travelS + LeadS(now));
    }

    // Onto the source: pointed where it will stand on arrival, then followed until it is
    // within the deadband, settled there.
    bool Acquire(Pointed& firstAsked) {
        const std::optional<Pointed> aim = AheadOfArrival();
        if (!aim || !Send(*aim)) {
            return false;
        }
        firstAsked = *aim;
        // Waits for the fixed aim and not for the source, which is still drifting towards that
        // point.
        if (!Arrive([aim] { return *aim; })) {
            return false;
        }
        // The first Keep puts the antenna on the source, the wait lets it settle, and the second
        // makes up for what the source drifted meanwhile.
        return Keep() && environment_.Wait(plan_.settleS) && Keep();
    }

    // The antenna asked where it stands; re-pointed ahead of the source whenever the source
    // drifted past the deadband, until it is within it again.
    bool Keep() {
        // One Ask before the loop is enough: after a re-point, Arrive has polled, so at_ is fresh
        // when the check comes round again.
        if (!Ask()) {
            return false;
        }
        while (true) {
            const std::optional<Pointed> now = Source(environment_.NowUtc());
            if (!now) {
                return false;
            }
            if (WithinDeadband(*now, at_, deadband_)) {
                return true;
            }
            // ReadOn sets this count back to 0 before each reading it tries. With 5 readings
            // planned, 15 re-points in a row are allowed and the 16th ends the run.
            if (++repointsInRow_ > kDiscardsPerReading * plan_.readings) {
                error_ = "the antenna does not stay within " +
                         FormatC("%.4f degrees of the source (it points at ", deadband_) +
                         Where(at_) + ", the source stands at " + Where(*now) +
                         "): check the rotator";
                return false;
            }
            const std::optional<Pointed> aim = AheadOfArrival();
            if (!aim || !Send(*aim)) {
                return false;
            }
            ++cycle_->repoints;
            // Here the target is the source itself, moving from poll to poll. If the sky gives
            // nothing, value_or(at_) makes the distance 0 and ends the wait, and Source at the top
            // of the loop reports the error if it persists.
            if (!Arrive([this] { return sourceAt_(environment_.NowUtc()).value_or(at_); })) {
                return false;
            }
        }
    }

    // The readings on the source, each between two answers within the deadband; one taken
    // while the antenna stood past it is discarded and taken again.
    bool ReadOn(std::vector<double>& values) {
        Say("Reading on the source");
        int discarded = 0;
        while (static_cast<int>(values.size()) < plan_.readings) {
            repointsInRow_ = 0;
            if (environment_.StopAsked() || !Keep()) {
                return false;
            }
            const std::optional<Pointed> before = Source(environment_.NowUtc());
            if (!before) {
                return false;
            }
            // at_ is still the answer Keep judged by, but the source is taken anew, just before
            // the reading starts.
            const double errorBefore = SeparationDeg(*before, at_);
            const std::optional<double> value = analyser_.Read(commands_, error_);
            if (!value) {
                // Rotator and analyser write into the same error_, so the prefix tells which of
                // them failed.
                error_ = "the analyser failed: " + error_;
                return false;
            }
            if (!Ask()) {
                return false;
            }
            const std::optional<Pointed> after = Source(environment_.NowUtc());
            if (!after) {
                return false;
            }
            const double errorAfter = SeparationDeg(*after, at_);
            // Both at_ and the source are fresh here, so a drifting source and an antenna that
            // moved are caught alike. The count runs over the whole cycle: with 5 readings
            // planned, 15 discards are forgiven and the 16th ends the run.
            if (errorAfter > deadband_) {
                if (++discarded > kDiscardsPerReading * plan_.readings) {
                    error_ = FormatC("%d readings on the source were taken past the deadband "
                                     "(%.4f degrees): the rotator does not hold the antenna",
                                     discarded, deadband_);
                    return false;
                }
                continue; // Keep() re-points before the next
            }
            // Discarded readings do not count, so the maximum describes the values that enter the
            // mean; RunOnOff compares it with the warning limit.
            cycle_->onErrorMaxDeg = std::max({cycle_->onErrorMaxDeg, errorBefore, errorAfter});
            values.push_back(*value);
            if (observer_.reading) {
                observer_.reading(*value, true);
            }
        }
        return true;
    }

    // A plain count of readings without asking the rotator in between, for a phase with no moving
    // target to follow. Values are appended, so the caller passes an empty vector.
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

    const Plan& plan_;
    double deadband_;
    const SourceAt& sourceAt_;
    rotator::Rotator& rotator_;
    instrument::Session& analyser_;
    const instrument::Commands& commands_;
    Environment& environment_;
    const Observer& observer_;
    rotator::AzimuthRange range_;
    Pointed at_;            // the antenna's last answer
    double askedAt_ = 0;    // when it was given
    double speedDegS_ = 0;  // the fastest an axis was seen to turn
    int repointsInRow_ = 0; // without a reading between
    // Owned by the caller of Cycle; null until the first one.
    OnOffCycle* cycle_ = nullptr;
    std::string error_;
};

} // namespace

double WallClock::NowUtc() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool WallClock::Wait(double seconds) {
    // The steady clock, not the system clock NowUtc uses: setting the computer's time during a
    // wait neither stretches nor cuts it. A stop is noticed after about one 20 ms slice.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!StopAsked() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !StopAsked();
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
        // Averaged as power ratios: rises of 3 and 9 dB are 1.995 and 7.943, their mean 4.969,
        // which is 6.96 dB and not 6.
        sum += std::pow(10.0, c.riseDb / 10);
    }
    return 10 * std::log10(sum / static_cast<double>(cycles.size()));
}

std::string Outcome::ErrorLine() const {
    if (error.empty()) {
        return "";
    }
    // An error is set only on paths that also tried to stop the antenna, so antennaStopped and
    // stopError have a meaning whenever this line is reached.
    return error + (antennaStopped ? "; the antenna was told to stop"
                                   : "; the antenna could not be told to stop (" + stopError + ")");
}

Outcome RunOnOff(const Plan& plan, const SourceAt& sourceAt, rotator::Rotator& rotator,
                 instrument::Session& analyser, const instrument::Commands& commands,
                 Environment& environment, const Observer& observer) {
    Outcome outcome;
    Run run(plan, sourceAt, rotator, analyser, commands, environment, observer);
    const auto endEarly = [&] {
        outcome.error = run.Error();
        // A failure that coincides with a stop request counts as the stop, and its text is dropped
        // so that Outcome holds either an error or a stop, not both.
        outcome.stopped = outcome.error.empty() || environment.StopAsked();
        if (outcome.stopped) {
            outcome.error.clear();
        }
        // Tried whatever ended the run. A failure goes to stopError and does not cover the first
        // reason.
        outcome.antennaStopped = rotator.Stop(outcome.stopError);
        return outcome;
    };
    if (!run.Start(outcome)) {
        return endEarly();
    }
    for (int i = 0; i < plan.cycles; ++i) {
        OnOffCycle cycle;
        // A failed cycle may be half filled and is not added; those finished before it stay in the
        // outcome.
        if (!run.Cycle(i, cycle)) {
            return endEarly();
        }
        // For a beam of 1 degree this warns past 0.2 degrees. Readings that end past the deadband
        // are discarded and the default deadband is at most 0.1 beamwidths, so the warning mostly
        // concerns a wider deadband given in the plan.
        if (cycle.onErrorMaxDeg > kPointingWarningBeams * plan.beamwidthDeg) {
            outcome.warnings.push_back(
                FormatC("cycle %d: the antenna stood up to %.4f degrees (%.2f beamwidths) from "
                        "the source while reading on it",
                        i + 1, cycle.onErrorMaxDeg, cycle.onErrorMaxDeg / plan.beamwidthDeg));
        }
        outcome.cycles.push_back(cycle);
        if (observer.cycle) {
            observer.cycle(cycle);
        }
    }
    // A mean rise at or below 0 dB: the source was not in the beam.
    if (!(outcome.MeanRiseDb() > 0)) {
        // Names the cycle with the smallest rise, the first of them when several are equal. It
        // needs at least one cycle, so plan.cycles must be 1 or more.
        const auto weakest = std::min_element(
            outcome.cycles.begin(), outcome.cycles.end(),
            [](const OnOffCycle& a, const OnOffCycle& b) { return a.riseDb < b.riseDb; });
        outcome.error =
            FormatC("the antenna lost the source (cycle %d: rise %.4f dB)",
                    static_cast<int>(weakest - outcome.cycles.begin()) + 1, weakest->riseDb);
        outcome.antennaStopped = rotator.Stop(outcome.stopError);
    }
    // A run that ends well sends no stop: the antenna was last sent to the final cycle's off
    // position.
    return outcome;
}

} // namespace qlr::hands_free
