#include "scpi_simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    thread_ = std::thread([this] { Serve(); });
}

ScpiSimulator::~ScpiSimulator() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<std::string> ScpiSimulator::Received() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void ScpiSimulator::Serve() {
    while (!stop_) {
        pollfd fd{listener_, POLLIN, 0};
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
    int answered = 0;
    std::vector<std::string> errors; // the error queue
    const auto reply = [client](const std::string& text) {
        const std::string line = text + "\n";
        ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
    };
    if (!script_.greeting.empty()) {
        reply(script_.greeting);
    }
    while (!stop_) {
        pollfd fd{client, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t lf = pending.find('\n'); lf != std::string::npos;
             lf = pending.find('\n')) {
            const std::string line = pending.substr(0, lf);
            pending.erase(0, lf + 1);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(line);
            }
            if (line == "*IDN?") {
                reply(script_.idn);
                continue;
            }
            if (line == "*CLS") {
                errors.clear();
                continue;
            }
            if (line == "SYST:ERR?") {
                reply(errors.empty() ? "+0,\"No error\"" : errors.front());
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
            if (answered == script_.closeAfter) {
                return;
            }
            const bool scripted = answered < static_cast<int>(script_.answers.size());
            if (answered == script_.stallAfter || (!scripted && !script_.live)) {
                continue; // never answers
            }
            reply(scripted ? script_.answers[static_cast<std::size_t>(answered)] : script_.live());
            if (script_.twoLines) {
                reply(script_.answers[static_cast<std::size_t>(answered)]);
            }
            ++answered;
        }
    }
}

} // namespace qlr::test_support
