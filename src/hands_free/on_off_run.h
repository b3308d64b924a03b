#pragma once

// A hands-free test: the antenna pointed by the program at the source and off it, cycle
// after cycle, the analyser read at each, each cycle's rise from linear powers. Standard
// C++ only, over the rotator and instrument rooms; where the source stands comes from the
// caller (the sky room), time and waiting from an environment the front end brings.

#include "gt/on_off_cycle.h"
#include "instrument/scpi_session.h"
#include "rotator/rotator.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qlr::hands_free {

// The deadband by default: a tenth of the beam (a 0.1-beam error costs 0.12 dB of gain),
// never wider than 0.2 degrees.
inline constexpr double kDeadbandBeams = 0.1;
inline constexpr double kDeadbandMaxDeg = 0.2;
// A cycle whose antenna stood further than this from the source while reading is warned of.
inline constexpr double kPointingWarningBeams = 0.2;

struct Plan {
    int cycles = 3;
    int readings = 5;         // per phase, on and off
    double offBeamwidths = 3; // the off position's distance from the source
    double beamwidthDeg = 1;  // the antenna's half-power beamwidth at the test frequency
    double deadbandDeg = 0;   // close enough to the source; 0: DefaultDeadbandDeg
    double settleS = 2;       // after arriving, before reading
    double moveTimeoutS = 120;
    // The azimuths the rotator accepts; nothing: what it says of itself, else 0..360.
    std::optional<rotator::AzimuthRange> azimuthRange;

    double Deadband() const;
};

double DefaultDeadbandDeg(double beamwidthDeg);

inline constexpr double kPollS = 0.2;              // asking the rotator where it points
inline constexpr double kLowestSourceDeg = 1.0;    // the run stops when the source sets below
inline constexpr double kOffInElevationAbove = 80; // azimuth offsets grow as 1/cos(el)
// Readings discarded for pointing in one cycle beyond this many per reading end the run.
inline constexpr int kDiscardsPerReading = 3;

// The half-power beamwidth, degrees: beam factor x wavelength / diameter.
double BeamwidthDeg(double beamFactor, double frequencyMHz, double diameterM);

// The angle between two directions on the sky, degrees.
double SeparationDeg(const Pointed& a, const Pointed& b);
// How far a rotator's axes turn from one pointing to another, degrees: the larger of the
// azimuth (across north) and the elevation change.
double AxisDistanceDeg(const Pointed& a, const Pointed& b);
// An azimuth in 0..360.
double Wrap360(double azimuthDeg);

// Where the off position lies for a cycle (0, 1, ...): k beamwidths from the source, in
// azimuth scaled by 1/cos(el), sides alternating; in elevation near the zenith.
struct OffPosition {
    Pointed at;
    const char* side = "";
};
OffPosition OffSource(const Pointed& source, int cycle, const Plan& plan);

// Whether the antenna stands within the deadband of a place: their angle on the sky.
bool WithinDeadband(const Pointed& asked, const Pointed& at, double deadbandDeg);

// What the run needs from the world: the clock, waiting, and whether to stop.
class Environment {
public:
    virtual ~Environment() = default;
    virtual double NowUtc() = 0; // seconds since 1970
    // Waits, ending early when asked to stop: false then.
    virtual bool Wait(double seconds) = 0;
    virtual bool StopAsked() = 0;
};

// The wall clock, and waits in short slices that end as soon as stopAsked says so (a signal,
// a Cancel button): what every front end runs with.
class WallClock final : public Environment {
public:
    explicit WallClock(std::function<bool()> stopAsked) : stopAsked_(std::move(stopAsked)) {}
    double NowUtc() override;
    bool Wait(double seconds) override;
    bool StopAsked() override { return stopAsked_(); }

private:
    std::function<bool()> stopAsked_;
};

// What a front end shows as the run goes.
struct Observer {
    std::function<void(const std::string&)> step;             // "Pointing at the source"
    std::function<void(const Pointed&)> position;             // each answer to "p"
    std::function<void(double value, bool onSource)> reading; // each reading, as read
    std::function<void(const OnOffCycle&)> cycle;             // each cycle done
};

// Where the source stands at a UTC moment, or nothing when the sky cannot say.
using SourceAt = std::function<std::optional<Pointed>(double utcSeconds)>;

// What a front end's test is about: where its source stands, and the antenna's beamwidth.
struct Subject {
    SourceAt sourceAt;
    double beamwidthDeg = 1;
};

struct Outcome {
    std::vector<OnOffCycle> cycles;
    std::string error; // why the run ended early ("" when it ran whole or was stopped)
    bool stopped = false;
    // When it ended early: whether "S" reached the rotator, and if not, why.
    bool antennaStopped = false;
    std::string stopError;
    rotator::AzimuthRange azimuthRange; // the range the run kept to
    std::string azimuthRangeFrom;       // "given", "the rotator", "assumed"
    // Cycles whose antenna stood past kPointingWarningBeams from the source while reading.
    std::vector<std::string> warnings;
    bool Whole() const { return error.empty() && !stopped; }
    std::vector<double> Rises() const;
    // The cycles' rises as one: their mean in linear power (at least one cycle).
    double MeanRiseDb() const;
    // The error and whether the antenna was told to stop, in one line.
    std::string ErrorLine() const;
};

// Runs the cycles; the antenna is stopped ("S") whenever the run ends early.
Outcome RunOnOff(const Plan& plan, const SourceAt& sourceAt, rotator::Rotator& rotator,
                 instrument::Session& analyser, const instrument::Commands& commands,
                 Environment& environment, const Observer& observer);

} // namespace qlr::hands_free
