/*
 * Plays a line-based SCPI instrument on a loopback port, following a Script that sets its answers,
 * delays and failures. The constructor opens the port and starts a thread; there Serve takes one
 * client at a time and Talk converses with it until either side closes or stop_ is set. The lines
 * received are shared with the test's thread under mutex_. The error queue, the count of answers
 * and the delayed lines belong to one connection and start afresh with the next.
 */
#include "scpi_simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace qlr::test_support {

ScpiSimulator::ScpiSimulator(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // any free port
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last: the port is already listening and port_ is set, so a client may connect as
    // soon as the constructor returns and waits in the backlog until accepted.
    thread_ = std::thread([this] { Serve(); });
}

ScpiSimulator::~ScpiSimulator() {
    // The thread looks at stop_ between polls of at most 50 ms. It is joined before the listener
    // is closed, because it still uses that descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

// Returns a copy, since the thread may add lines meanwhile. Lines are as sent, with any ";*OPC?"
// but without the line feed.
std::vector<std::string> ScpiSimulator::Received() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void ScpiSimulator::Serve() {
    while (!stop_) {
        pollfd fd{listener_, POLLIN, 0};
        // The time limit lets the loop notice stop_ when no client comes.
        if (::poll(&fd, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) {
            Talk(client);
            ::close(client);
        }
    }
}

void ScpiSimulator::Talk(int client) {
    std::string pending;
    // Counts measurement queries answered on this connection; *IDN? and SYST:ERR? don't count.
    int answered = 0;
    std::vector<std::string> errors; // the error queue
    const auto reply = [client](const std::string& text) {
        const std::string line = text + "\n";
        ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
    };
    if (!script_.greeting.empty()) {
        reply(script_.greeting);
    }
    using Clock = std::chrono::steady_clock;
    // Lines due later (a sweep's answer, a late line), in the order they fall due.
    std::vector<std::pair<Clock::time_point, std::string>> due;
    const auto later = [&due](Clock::time_point at, std::string text) {
        due.emplace_back(at, std::move(text));
        // Stable, so lines due at the same instant keep the order they were added in: a delayed
        // answer stays ahead of its separate "1".
        std::stable_sort(due.begin(), due.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    while (!stop_) {
        while (!due.empty() && Clock::now() >= due.front().first) {
            reply(due.front().second);
            due.erase(due.begin());
        }
        pollfd fd{client, POLLIN, 0};
        // With a line waiting to fall due, the poll is short so that it leaves at most about 2 ms
        // late.
        if (::poll(&fd, 1, due.empty() ? 50 : 2) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        // The client closed or the connection failed; lines still due are dropped.
        if (got <= 0) {
            return;
        }
        // TCP keeps no line boundaries: one read may hold several lines or part of one, and the
        // rest waits in pending.
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t lf = pending.find('\n'); lf != std::string::npos;
             lf = pending.find('\n')) {
            std::string line = pending.substr(0, lf);
            pending.erase(0, lf + 1);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(line);
            }
            constexpr std::string_view kOpc = ";*OPC?";
            // "READ?;*OPC?" becomes "READ?". A setup line loses its suffix too, and so counts as a
            // command below, having no question mark left.
            const bool opc = line.size() > kOpc.size() &&
                             std::string_view(line).substr(line.size() - kOpc.size()) == kOpc;
            if (opc) {
                line.erase(line.size() - kOpc.size());
            }
            // The answer, with *OPC?'s "1" as the instrument gives it, after delayMs.
            const Clock::time_point now = Clock::now();
            const auto answer = [&](const std::string& text, int delayMs = 0) {
                const auto send = [&](std::string line) {
                    if (delayMs > 0) {
                        later(now + std::chrono::milliseconds(delayMs), std::move(line));
                    } else {
                        reply(line);
                    }
                };
                // For the text -100.0 and a query with *OPC?, the client gets "-100.0" if it is
                // ignored, "-100.0" and "1" on two lines with opcLine, and "-100.0;1" otherwise.
                if (!opc || script_.ignoresOpc) {
                    send(text);
                } else if (script_.opcLine) {
                    send(text);
                    send("1");
                } else {
                    send(text + ";1");
                }
            };
            if (line == "*IDN?") {
                answer(script_.idn);
                continue;
            }
            if (line == "*CLS") {
                errors.clear();
                continue;
            }
            if (line == "SYST:ERR?") {
                // Oldest error first, one per query, then the script's text for an empty queue.
                answer(errors.empty() ? script_.noError : errors.front());
                if (!errors.empty()) {
                    errors.erase(errors.begin());
                }
                continue;
            }
            if (line.find('?') == std::string::npos) {
                if (line == script_.refused) {
                    errors.push_back("-113,\"Undefined header\"");
                }
                if (script_.answersSetup) {
                    reply("1");
                }
                continue; // a command: no answer
            }
            // With closeAfter at 2, two queries are answered and the third ends the connection.
            if (answered == script_.closeAfter) {
                return;
            }
            const bool scripted = answered < static_cast<int>(script_.answers.size());
            // A stalled query isn't counted, so answered stays at stallAfter and later measurement
            // queries get silence too. Once the scripted answers run out, live supplies them, or
            // silence if it isn't set.
            if (answered == script_.stallAfter || (!scripted && !script_.live)) {
                continue; // never answers
            }
            answer(scripted ? script_.answers[static_cast<std::size_t>(answered)] : script_.live(),
                   script_.sweepMs);
            if (script_.twoLines) {
                reply(script_.answers[static_cast<std::size_t>(answered)]);
            }
            if (!script_.lateLine.empty()) {
                // Timed from when the query was handled: a sweep of 200 ms and lateMs of 100 put
                // this line at 300 ms.
                later(now + std::chrono::milliseconds(script_.sweepMs + script_.lateMs),
                      script_.lateLine);
            }
            ++answered;
        }
    }
}

} // namespace qlr::test_support
