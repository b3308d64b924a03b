#pragma once

// Reading the noise rise from an instrument: an SCPI query/answer session over a small
// line transport (a TCP socket in the programs, a script in tests), the presets' commands,
// the answers' numbers and errors, and the Y-factor from cold-sky and source readings.
// Toolkit-free: the desktop program and quillary-cli each bring their own transport.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr::instrument {

inline constexpr char kPeerName[] = "the instrument"; // how its faults name it

inline constexpr int kDefaultPort = 5025;
inline constexpr int kDefaultTimeoutMs = 5000;
inline constexpr int kDefaultReadings = 10;

// A line-oriented connection to the instrument. Each call gives false with a reason
// ("connection refused", "timed out after 5000 ms", "the instrument closed the
// connection") when it fails.
class Transport {
public:
    virtual ~Transport() = default;
    virtual bool SendLine(const std::string& line, std::string& error) = 0;
    // One answer line without its line end, waiting at most timeout.
    virtual bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                          std::string& error) = 0;
};

// What the answers of a reading query are in.
enum class Unit { kDbm, kDbmPerHz, kWatt };
const char* UnitName(Unit unit);

// Each family's syntax: a noise marker (noise density) or the channel power of a spectrum
// analyser, or a power meter; every reading from a completed single sweep.
enum class Preset {
    kKeysightNoiseMarker,
    kRsNoiseMarker,
    kKeysightChannelPower,
    kRsChannelPower,
    kPowerMeter,
    kCustom
};
inline constexpr const char* kPresetNames[] = {
    "keysight-noise-marker", "rs-noise-marker", "keysight-channel-power",
    "rs-channel-power",      "power-meter",     "custom"};
// Earlier names still read: noise-marker and channel-power are the Keysight family's.
std::optional<Preset> PresetFromName(std::string_view name);

// The commands a reading series sends: the set-up once (each checked with SYST:ERR?), then
// the query per reading (a compound line that starts a single sweep, waits for it and
// fetches its result, or the family's READ query).
struct Commands {
    std::vector<std::string> setup;
    std::string query;
    Unit unit = Unit::kDbm;
};
// A preset's commands; kCustom takes the user's own (answers in dBm).
Commands CommandsFor(Preset preset, const std::string& customSetup = {},
                     const std::string& customQuery = {});

// An answer to a reading query as a number, or the reason it is none: an SCPI error
// answer (-113,"Undefined header"), text that is not a number, SCPI's 9.9E37 (no valid
// reading), a power of 0 W or less, -999 dBm or below (a family's "no measurement"), a
// power outside kLowestDbm..kHighestDbm.
inline constexpr double kLowestDbm = -300;
inline constexpr double kHighestDbm = 100;
struct Answer {
    std::optional<double> value;
    std::string error;
};
Answer ParseAnswer(std::string_view line, Unit unit);

// A series whose readings are all the same value (two or more): the instrument gave its last
// result again, not a new measurement. The warning's words, or nothing.
std::optional<std::string> StaleSeriesWarning(const std::vector<double>& readings);

// The power a reading stands for, on a linear scale (mW, mW/Hz or W).
double Linear(double reading, Unit unit);
// A series' mean in its own unit, the power averaged on a linear scale (at least one).
double MeanReading(const std::vector<double>& readings, Unit unit);

struct YFactor {
    double yDb = 0.0; // 10 log10(mean hot / mean cold)
    double meanColdLinear = 0.0;
    double meanHotLinear = 0.0;
    std::vector<double> pairsDb; // 10 log10(hot_i / cold_i): the readings' own rises
};
// Needs as many hot readings as cold ones (at least one each).
std::optional<YFactor> ComputeY(const std::vector<double>& cold, const std::vector<double>& hot,
                                Unit unit);

// One session: the greeting, the set-up and the readings, each failing with its reason.
// Each reading query is sent with *OPC? after it, so that its answer ends with that "1": a
// line without it (a late status line, a second sweep's result) is another's, dropped with
// a warning, never taken as a reading. An instrument whose first reading shows that it does
// not answer so has lines nobody asked for drained before each query instead, as the
// set-up's queries always are. The time-out is per answer.
class Session {
public:
    Session(Transport& transport, std::chrono::milliseconds timeout)
        : transport_(transport), timeout_(timeout) {}

    // The *IDN? answer.
    std::optional<std::string> Identify(std::string& error);
    // Each set-up command, then SYST:ERR? until it answers 0: an error names the command.
    bool Setup(const Commands& commands, std::string& error);
    std::optional<double> Read(const Commands& commands, std::string& error);
    // The lines dropped since the last call, in words for a warning.
    std::vector<std::string> TakeWarnings();

    // How long a line nobody asked for may take to arrive and still be drained: past a
    // TCP stack's delayed acknowledgement (40 ms), which holds back an instrument's second
    // small line until the first is acknowledged.
    static constexpr std::chrono::milliseconds kDrainWait{60};
    // Appended to each query: its answer then ends with ";1" (or a line "1").
    static constexpr const char* kMatch = ";*OPC?";

private:
    std::optional<std::string> Query(const std::string& command, std::string& error);
    std::optional<std::string> ReadingAnswer(const std::string& command, std::string& error);
    std::optional<std::string> MatchedAnswer(std::string& error);
    void Drain(std::chrono::milliseconds wait);
    void Unasked(std::string_view line);

    Transport& transport_;
    std::chrono::milliseconds timeout_;
    enum class Matching { kUnknown, kOpc, kPlain };
    Matching matching_ = Matching::kUnknown;
    std::vector<std::string> warnings_;
};

} // namespace qlr::instrument
