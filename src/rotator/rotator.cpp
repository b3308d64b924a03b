/*
 * Speaks rotctld's line protocol over a transport and works out which azimuth to send. Each
 * exchange sends one line and reads the answer through ReadLine, which keeps the deadline and
 * watches for a stop. Point and Stop get their answer code through Report, while Position and
 * Range read data lines themselves. A stop during a wait on the main connection leaves its answer
 * outstanding; hung_ remembers this, and Stop then prefers a new connection.
 */
#include "rotator.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qlr::rotator {
namespace {

// Reads are cut into slices this long so that a stop is felt at once.
constexpr std::chrono::milliseconds kSlice(100);

// Leading blanks are skipped, but the rest must be a number to its last character: " 180" reads,
// "180 " does not. from_chars ignores the locale and also takes "inf" and "nan", which the
// isfinite test refuses.
std::optional<double> Number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, status] = std::from_chars(text.data(), end, value);
    if (status != std::errc() || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Thousandths of a degree: a 0.08-degree beam needs more than rotctld's own two decimals.
std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

std::optional<double> AzimuthWithin(double azimuthDeg, const AzimuthRange& range,
                                    double currentDeg) {
    std::optional<double> best;
    // fmod keeps the sign, so base lies between -360 and 360 and the loop tries three turns either
    // way. For 30 degrees in 0..450 with the antenna at 400, both 30 and 390 fit, and 390 wins,
    // being 10 degrees away instead of 370.
    const double base = std::fmod(azimuthDeg, 360.0);
    for (int k = -3; k <= 3; ++k) {
        const double candidate = base + 360.0 * k;
        if (candidate < range.minDeg || candidate > range.maxDeg) {
            continue;
        }
        // Strictly nearer, so on a tie the lower azimuth stays: with the antenna at 210, 30 is
        // kept over 390.
        if (!best || std::fabs(candidate - currentDeg) < std::fabs(*best - currentDeg)) {
            best = candidate;
        }
    }
    return best;
}

std::optional<AzimuthRange> ParseAzimuthRange(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<double> low = Number(std::string_view(text).substr(0, comma));
    const std::optional<double> high = Number(std::string_view(text).substr(comma + 1));
    // The range must span at least one degree, so "0,0.5" is refused. A second comma has already
    // failed in Number, as part of the upper limit's text.
    if (!low || !high || !(*low < *high) || *high - *low < 1) {
        return std::nullopt;
    }
    return AzimuthRange{*low, *high};
}

std::optional<int> ReportCode(const std::string& line) {
    constexpr char kPrefix[] = "RPRT ";
    if (line.rfind(kPrefix, 0) != 0) {
        return std::nullopt;
    }
    int code = 0;
    const char* from = line.data() + sizeof kPrefix - 1;
    const char* end = line.data() + line.size();
    const auto [at, status] = std::from_chars(from, end, code);
    if (status != std::errc() || at != end) {
        return std::nullopt;
    }
    return code;
}

bool RotctldRotator::ReadLine(instrument::Transport& transport, std::string& line,
                              std::string& error) {
    // With no stop callback there is nothing to watch for, so one read takes the whole timeout.
    if (!stopAsked_) {
        return transport.ReadLine(line, timeout_, error);
    }
    // In slices: what arrived in part stays with the transport for the next slice.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (true) {
        if (stopAsked_()) {
            // Set only for the main connection; a wait given up on another one says nothing about
            // it. Nothing clears the mark once it is set.
            hung_ = &transport == &transport_;
            error = "stopped";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            error = "timed out after " + std::to_string(timeout_.count()) + " ms";
            return false;
        }
        std::string sliceError;
        if (transport.ReadLine(line, std::min(left, kSlice), sliceError)) {
            return true;
        }
        // Only a slice that ran out of time leads to another try, and it is known by how its
        // message begins. The transport must keep that wording, or the wait would end after the
        // first slice.
        if (sliceError.rfind("timed out", 0) != 0) {
            error = sliceError;
            return false;
        }
    }
}

// Sends a command whose whole answer is one report line. Silence, a line that is no report and a
// code other than 0 all return false, each with its own reason in error.
bool RotctldRotator::Report(instrument::Transport& transport, const std::string& command,
                            std::string& error) {
    if (!transport.SendLine(command, error)) {
        return false;
    }
    std::string line;
    if (!ReadLine(transport, line, error)) {
        error = "no answer to '" + command + "' from the rotator: " + error;
        return false;
    }
    const std::optional<int> code = ReportCode(line);
    if (!code) {
        error = "the rotator answered '" + line + "' to '" + command + "'";
        return false;
    }
    if (*code != 0) {
        error = "the rotator refused '" + command + "' (" + line +
                (*code == -1 ? ": outside its limits?)" : ")");
        return false;
    }
    return true;
}

// True means that the controller accepted the command; the call does not wait for the antenna to
// arrive.
bool RotctldRotator::Point(const Pointing& to, std::string& error) {
    return Report(transport_, "P " + Fixed(to.azimuthDeg) + " " + Fixed(to.elevationDeg), error);
}

std::optional<Pointing> RotctldRotator::Position(std::string& error) {
    if (!transport_.SendLine("p", error)) {
        return std::nullopt;
    }
    std::string az;
    std::string el;
    if (!ReadLine(transport_, az, error)) {
        error = "no answer to 'p' from the rotator: " + error;
        return std::nullopt;
    }
    // A refusal is a single line, so it must be recognised before the second read, which would
    // otherwise wait for an elevation that does not come.
    if (const std::optional<int> code = ReportCode(az)) {
        error = "the rotator could not say where it points (" + az + ")";
        return std::nullopt;
    }
    if (!ReadLine(transport_, el, error)) {
        error = "the rotator gave no elevation: " + error;
        return std::nullopt;
    }
    const std::optional<double> a = Number(az);
    const std::optional<double> e = Number(el);
    if (!a || !e) {
        error = "the rotator answered '" + az + "', '" + el + "' to 'p', not a position";
        return std::nullopt;
    }
    return Pointing{*a, *e};
}

bool RotctldRotator::Stop(std::string& error) {
    // "S" itself is never cut short by the stop it carries out.
    const std::function<bool()> stopAsked = std::move(stopAsked_);
    // A moved-from function is in an unspecified state, so it is emptied explicitly. ReadLine then
    // takes its plain branch and gives "S" the full timeout.
    stopAsked_ = nullptr;
    bool stopped = false;
    if (!hung_ || !reconnect_) {
        stopped = Report(transport_, "S", error);
    } else if (const std::unique_ptr<instrument::Transport> fresh = reconnect_(error)) {
        // The old connection still owes an answer: "S" there would wait behind it.
        stopped = Report(*fresh, "S", error);
    } else {
        error = "the rotator could not be reached again: " + error;
    }
    // Put back on each of the three paths, so that later exchanges can be interrupted again.
    stopAsked_ = stopAsked;
    return stopped;
}

std::optional<AzimuthRange> RotctldRotator::Range(std::string& error) {
    if (!transport_.SendLine("\\dump_state", error)) {
        return std::nullopt;
    }
    std::optional<double> low;
    std::optional<double> high;
    // The bound ends the reading even if no closing line comes. Each line has its own deadline, so
    // the whole exchange may last much longer than one timeout.
    for (int lines = 0; lines < 64; ++lines) {
        std::string line;
        if (!ReadLine(transport_, line, error)) {
            error = "no answer to '\\dump_state' from the rotator: " + error;
            return std::nullopt;
        }
        if (line == "done" || ReportCode(line)) {
            break;
        }
        if (line.rfind("min_az=", 0) == 0) {
            low = Number(std::string_view(line).substr(7));
        } else if (line.rfind("max_az=", 0) == 0) {
            high = Number(std::string_view(line).substr(7));
        }
    }
    // A limit whose text was not a number is empty here, just like one that was not sent, so both
    // end in the same error.
    if (!low || !high || !(*low < *high)) {
        error = "the rotator did not give its azimuth limits";
        return std::nullopt;
    }
    return AzimuthRange{*low, *high};
}

} // namespace qlr::rotator
