#pragma once

// Pointing the antenna: a rotator controller spoken to over a line transport with
// deadlines (the instrument room's), standard C++ only. Hamlib's rotctld is the one spoken
// today; another controller's protocol is another Rotator.

#include "instrument/scpi_session.h"

#include <chrono>
#include <optional>
#include <string>

namespace qlr::rotator {

inline constexpr int kDefaultPort = 4533; // rotctld's

struct Pointing {
    double azimuthDeg = 0;
    double elevationDeg = 0;
};

class Rotator {
public:
    virtual ~Rotator() = default;
    // Asks the antenna to move there; false with the reason (a refusal names the limits).
    virtual bool Point(const Pointing& to, std::string& error) = 0;
    // Where it points now.
    virtual std::optional<Pointing> Position(std::string& error) = 0;
    virtual bool Stop(std::string& error) = 0;
};

// rotctld's protocol: "P az el" (always both: with one value it waits for a second line),
// "p" (two lines: azimuth, elevation), "S"; commands answer "RPRT 0" or "RPRT -n"; an
// unknown command gets no answer at all, so every exchange has a deadline.
class RotctldRotator final : public Rotator {
public:
    RotctldRotator(instrument::Transport& transport, std::chrono::milliseconds timeout)
        : transport_(transport), timeout_(timeout) {}

    bool Point(const Pointing& to, std::string& error) override;
    std::optional<Pointing> Position(std::string& error) override;
    bool Stop(std::string& error) override;

private:
    bool Report(const std::string& command, std::string& error);

    instrument::Transport& transport_;
    std::chrono::milliseconds timeout_;
};

// "RPRT -1" as its code (-1); nothing when the line is not a report.
std::optional<int> ReportCode(const std::string& line);

} // namespace qlr::rotator
