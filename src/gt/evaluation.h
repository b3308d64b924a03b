#pragma once

// The one evaluation of a test: every front end (the form, the details and chart windows,
// the command line's gt and batch, the report) fills an EvaluationInput, calls Evaluate
// and shows what the Evaluation holds. None of them calls a G/T formula or a judgement
// itself: front ends differ only in how they read inputs and how they say things.
//
// Data flow: inputs -> Evaluate -> flux pair, result and steps, stored G/T, flags,
// published model, warnings, uncertainty.

#include "flux_interval.h"
#include "flux_source.h"
#include "gas_judgement.h"
#include "gt_result.h"
#include "judgement.h"
#include "on_off_cycle.h"
#include "sky_figures.h"
#include "test_setup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qlr {

// Where a test was made, when a site was used (the sky's station).
struct TestSite {
    std::string name; // "" when unnamed (the command line's --site)
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double heightM = 0;
};

struct EvaluationInput {
    TestSetup setup;
    // The noise rise of each reading, dB; empty: the setup's one noise delta. Several are
    // averaged in linear power (MeanRise) and the figure is that of the mean rise.
    std::vector<float> noiseDeltasDb;
    // Readings measured beside the figure (an instrument's per-pair noise rises, with the
    // instrument's own Y as the noise delta): they feed only the uncertainty's type A term.
    std::vector<float> uncertaintyDeltasDb;
    // Solar flux at the NOAA frequencies, solar flux units; 0 = no value.
    std::array<std::int32_t, kFluxCount> fluxSfu{};
    std::int32_t year = 0; // for the Cas-A decline
    // Standard uncertainty of the source's flux density in percent; else the source's
    // default (SourceFluxUncertainty).
    std::optional<double> sourceFluxPercent;
    std::string fluxFileTime;                // NOAA's issue time, "" when typed
    std::optional<std::int64_t> testTimeUtc; // seconds since 1970, for the flux's age
    std::optional<FluxSource> fluxSource;    // where the six values came from, if a file
    // Every observatory's values of the same day, when the file has several.
    std::vector<ObservatoryFlux> observatories;
    std::optional<SkyFigures> sky;    // from the station and the test's time, when known
    std::optional<TestSite> site;     // the station the sky was computed for
    std::string instrument;           // the *IDN? answer when the rise came from an instrument
    std::string groundStation;        // the station the antenna belongs to, "" when unset
    SurfaceAirInput air;              // measured at the site, if anyone did
    std::optional<double> requiredGt; // the G/T the antenna must reach, dB/K, if given
    // Sun: which flux pair gives the reported figure (the setting flux/pair, --flux-pair).
    FluxPairRule fluxPairRule = FluxPairRule::kTable;
    // A hands-free test's cycles, when the program pointed the antenna itself.
    std::vector<OnOffCycle> cycles;
};

// The decision against a required G/T, with the expanded uncertainty as guard band
// (ILAC-G8's simple acceptance): meets when G/T - U >= required, does not meet when
// G/T + U < required, otherwise not decided.
enum class Decision { kMeets, kDoesNotMeet, kNotDecided };
struct Conformity {
    double requiredGt = 0.0;
    Decision decision = Decision::kNotDecided;
};
const char* DecisionWords(Decision decision); // "meets", "does not meet", "not decided"

// Sun, with the table's pair reported: the figure with the NOAA pair around the test
// frequency beside it, when that pair is another (as the gases' figure stands beside).
struct FluxBracketing {
    FluxInterval pair{};
    std::int32_t lowSfu = 0;
    std::int32_t highSfu = 0;
    double fluxSfu = 0.0; // at the test frequency, from this pair
    float gt = 0.0f;
    double differenceDb = 0.0; // this figure minus the reported one
};
// The system equivalent flux density the G/T stands for, SEFD = 8 pi k / (lambda^2 G/T):
// what radio astronomers compare stations by. Its expanded uncertainty in dB is the G/T's
// (SEFD goes as 1 / (G/T)).
struct Sefd {
    double jy = 0.0;
    double dbJy = 0.0; // 10 log10(jy)
    double expandedDb = 0.0;
};
Sefd SefdOf(double gtDbK, double frequencyMHz, double expandedDb);
inline constexpr char kDecisionRule[] =
    "meets when G/T - U >= required, does not meet when G/T + U < required, otherwise not "
    "decided (U the expanded uncertainty, about 95 %)";

enum class EvaluationError {
    kNone,
    kNoiseDeltaNotPositive, // a reading of 0 dB or less: no G/T is defined
    kFrequencyNotPositive,  // no G/T is defined for these either
    kSizeNotPositive,
    kElevationNotPositive, // Sun and Moon (Cas-A's elevation does not enter its formula)
    kMoonFractionOutside,  // Moon: a fraction outside 0..1
    kMissingFlux,          // Sun: a flux value of the interval is 0
    kNotFinite,            // the inputs give a G/T that is inf or NaN
    kBelowHorizon,         // the sky is known and the source stands below 1 degree
};

// The inputs' refusal when they have no G/T at all (a rise, frequency, size or elevation of
// 0 or less, a Moon fraction outside 0..1), else kNone: Evaluate's first check.
EvaluationError Undefined(const TestSetup& setup, const std::vector<float>& deltasDb);

// Several rises as one: 10 log10 of the mean of their linear powers (one rise: itself).
float MeanRise(const std::vector<float>& deltasDb);

// The sky's elevation of the source is below kMinSkyElevationDeg.
bool BelowHorizon(const SkyFigures& sky);
// The refusal, naming the elevation as it stands (never rounded up to the limit, nor to 0).
std::string BelowHorizonMessage(double elevationDeg);

struct Evaluation {
    EvaluationInput input;
    EvaluationError error = EvaluationError::kNone;
    // Elevation at or below 10 degrees: said as the first warning.
    bool lowElevation = false;
    // Sun only: the pair of flux values used (interval 1..5, 0 for the Moon and Cas-A),
    // set even when one of them is missing; with the bracketing rule, the interval whose
    // pair is the one around the frequency.
    std::int32_t fluxInterval = 0;
    // The frequencies of the pair used: the interval's, or for an observation of NOAA's
    // radio data that lacks one of them, its nearest values on each side.
    FluxInterval fluxPair{};
    std::int32_t fluxLowSfu = 0;
    std::int32_t fluxHighSfu = 0;
    // kMissingFlux: the frequency (MHz) of the first missing value of the pair.
    std::int32_t missingFluxMHz = 0;
    // The computation of the noise rise (the mean rise of several readings), with its steps.
    GtResult result;
    // The stored G/T, the result's (dB/K).
    float gt = 0.0f;
    // Sun: hours from the flux's observation (or the file's issue) to the test, if known.
    std::optional<double> fluxAgeHours;
    // Sun: each observatory's flux at the test frequency, those that have the interval.
    std::vector<ObservatoryAtFrequency> observatoryFlux;
    // Moon with the sky known: the figure with the Moon's diameter on the day instead of
    // the classic 0.553 degrees (the figure above stays the classic one).
    std::optional<float> moonDayDiameterGt;
    // The figure with the gases of ITU-R P.676 at the test's elevation, beside this one.
    std::optional<GasJudgement> gases;
    std::optional<Conformity> conformity; // when a required G/T was given
    Judged judged;
    std::optional<Sefd> sefd; // of the reported figure, for a frequency above 0
    std::optional<FluxBracketing> fluxBracketing;

    bool Ok() const { return error == EvaluationError::kNone; }
    // Back to as built by default, keeping the memory of the readings' lists: a campaign
    // evaluates row after row in one evaluation without allocating them again.
    void Clear();
};

Evaluation Evaluate(EvaluationInput input);
// The same into an evaluation as built by default with its input filled in: a campaign
// builds each one where it stays (an evaluation is large, and a move of one costs a row
// as much as its formula).
void Evaluate(Evaluation& evaluation);

// The computation state a successful evaluation leaves for the report: flux values and
// interval, G/T, beam factor, pending.
ComputationState StoredState(const Evaluation& evaluation);

} // namespace qlr
