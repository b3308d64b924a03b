#pragma once

// A real rotctld (Debian's libhamlib-utils, model 1: the dummy rotator, about 6 degrees a
// second, limits set with -C) on a free 127.0.0.1 port, for as long as the object lives.

#include "support/free_port.h"
#include "system/tcp_connection.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qlr::test_support {

inline std::optional<std::filesystem::path> Rotctld() {
    for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
        const std::filesystem::path path = std::filesystem::path(folder) / "rotctld";
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

class RotctldDaemon {
public:
    // Started and listening, or Failure() says why. extra: e.g. {"-C", "min_el=10"}.
    explicit RotctldDaemon(const std::vector<std::string>& extra = {}) {
        const std::optional<std::filesystem::path> rotctld = Rotctld();
        if (!rotctld) {
            failure_ = "rotctld (Debian's libhamlib-utils, which ./test installs) is not here";
            return;
        }
        port_ = FreePort();
        std::vector<std::string> args = {
            "rotctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port_)};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(rotctld->c_str(), argv.data());
            ::_exit(127);
        }
        // Listening once a connection is taken: retried until then, within a deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string error;
        while (!probe_.Connect("127.0.0.1", port_, 1000, error)) {
            if (std::chrono::steady_clock::now() > deadline) {
                failure_ = "rotctld did not listen: " + error;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        probe_.Close();
    }
    ~RotctldDaemon() { Kill(); }
    RotctldDaemon(const RotctldDaemon&) = delete;
    RotctldDaemon& operator=(const RotctldDaemon&) = delete;

    const std::string& Failure() const { return failure_; }
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // A daemon that hangs: it takes connections (the kernel's backlog) and answers nothing.
    void Pause() { ::kill(pid_, SIGSTOP); }
    void Resume() { ::kill(pid_, SIGCONT); }
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    std::string failure_;
    int port_ = 0;
    pid_t pid_ = -1;
    system::TcpConnection probe_;
};

// Whether the daemon's antenna stands still: two answers to "p" half a second apart (the
// dummy turns 3 degrees in that time) are the same.
inline bool StandsStill(int port) {
    system::TcpConnection line;
    std::string error;
    if (!line.Connect("127.0.0.1", port, 2000, error)) {
        return false;
    }
    const auto where = [&line, &error] {
        std::string az;
        std::string el;
        line.SendAll("p\n", error);
        line.ReadLine(az, 2000, error);
        line.ReadLine(el, 2000, error);
        return az + " " + el;
    };
    const std::string first = where();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return !first.empty() && where() == first;
}

} // namespace qlr::test_support
