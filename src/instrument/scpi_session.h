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

enum class Preset { kNoiseMarker, kChannelPower, kPowerMeter, kCustom };
inline constexpr const char* kPresetNames[] = {"noise-marker", "channel-power", "power-meter",
                                               "custom"};
std::optional<Preset> PresetFromName(std::string_view name);

// The commands a reading series sends: the set-up once, then the query per reading.
struct Commands {
    std::vector<std::string> setup;
    std::string query;
    Unit unit = Unit::kDbm;
};
// A preset's commands; kCustom takes the user's own (answers in dBm).
Commands CommandsFor(Preset preset, const std::string& customSetup = {},
                     const std::string& customQuery = {});

// An answer to a reading query as a number, or the reason it is none: an SCPI error
// answer (-113,"Undefined header") or text that is not a number.
struct Answer {
    std::optional<double> value;
    std::string error;
};
Answer ParseAnswer(std::string_view line);

// The power a reading stands for, on a linear scale (mW, mW/Hz or W).
double Linear(double reading, Unit unit);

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
class Session {
public:
    Session(Transport& transport, std::chrono::milliseconds timeout)
        : transport_(transport), timeout_(timeout) {}

    // The *IDN? answer.
    std::optional<std::string> Identify(std::string& error);
    bool Setup(const Commands& commands, std::string& error);
    std::optional<double> Read(const Commands& commands, std::string& error);

private:
    std::optional<std::string> Query(const std::string& command, std::string& error);

    Transport& transport_;
    std::chrono::milliseconds timeout_;
};

} // namespace qlr::instrument
