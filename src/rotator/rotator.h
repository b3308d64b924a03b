#pragma once

// Pointing the antenna: a rotator controller spoken to over a line transport with
// deadlines (the instrument room's), standard C++ only. Hamlib's rotctld is the one spoken
// today; another controller's protocol is another Rotator.

#include "instrument/scpi_session.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qlr::rotator {

inline constexpr int kDefaultPort = 4533;          // rotctld's
inline constexpr char kPeerName[] = "the rotator"; // how its faults name it

struct Pointing {
    double azimuthDeg = 0;
    double elevationDeg = 0;
};

// The azimuths a rotator accepts, degrees: -180..180 for a rotator stopped in the north,
// 0..450 for one with overlap.
struct AzimuthRange {
    double minDeg = 0;
    double maxDeg = 360;
};

// The azimuth to send for a direction (any azimuth, 0..360): its equivalent (+-360 k)
// inside the range, the one nearest the antenna's current azimuth; nothing when none
// lies inside.
std::optional<double> AzimuthWithin(double azimuthDeg, const AzimuthRange& range,
                                    double currentDeg);

// "-180,180": the range, or nothing when the text is not two numbers, min below max.
std::optional<AzimuthRange> ParseAzimuthRange(const std::string& text);

class Rotator {
public:
    virtual ~Rotator() = default;
    // Asks the antenna to move there; false with the reason (a refusal names the limits).
    virtual bool Point(const Pointing& to, std::string& error) = 0;
    // Where it points now.
    virtual std::optional<Pointing> Position(std::string& error) = 0;
    // Stops the antenna; at once, also while an answer is awaited (on a fresh connection
    // when the old one hangs).
    virtual bool Stop(std::string& error) = 0;
    // The azimuths it accepts, when the controller says; nothing when it cannot.
    virtual std::optional<AzimuthRange> Range(std::string& error) = 0;
};

// rotctld's protocol: "P az el" (always both: with one value it waits for a second line),
// "p" (two lines: azimuth, elevation), "S", "\dump_state" (its configured limits, lines
// "min_az=-180.000000" ... "done"); commands answer "RPRT 0" or "RPRT -n"; an unknown
// command gets no answer at all, so every exchange has a deadline.
class RotctldRotator final : public Rotator {
public:
    // A new connection to the same daemon, for "S" when this one hangs.
    using Reconnect = std::function<std::unique_ptr<instrument::Transport>(std::string& error)>;

    RotctldRotator(instrument::Transport& transport, std::chrono::milliseconds timeout)
        : transport_(transport), timeout_(timeout) {}

    // Every wait for an answer ends as soon as stopAsked says so; the exchange is then
    // abandoned and "S" goes over reconnect's connection.
    void SetStop(std::function<bool()> stopAsked, Reconnect reconnect) {
        stopAsked_ = std::move(stopAsked);
        reconnect_ = std::move(reconnect);
    }

    bool Point(const Pointing& to, std::string& error) override;
    std::optional<Pointing> Position(std::string& error) override;
    bool Stop(std::string& error) override;
    std::optional<AzimuthRange> Range(std::string& error) override;

private:
    bool Report(instrument::Transport& transport, const std::string& command, std::string& error);
    bool ReadLine(instrument::Transport& transport, std::string& line, std::string& error);

    instrument::Transport& transport_;
    std::chrono::milliseconds timeout_;
    std::function<bool()> stopAsked_;
    Reconnect reconnect_;
    bool hung_ = false; // an answer is still owed on transport_
};

// "RPRT -1" as its code (-1); nothing when the line is not a report.
std::optional<int> ReportCode(const std::string& line);

} // namespace qlr::rotator
