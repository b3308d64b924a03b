#pragma once

// The line transport over a TCP connection of the system's sockets: what quillary-cli
// speaks to an analyser or a rotator with (the desktop program has its own over Qt).

#include "instrument/scpi_session.h"
#include "system/tcp_connection.h"

namespace qlr::instrument {

class TcpTransport final : public Transport {
public:
    explicit TcpTransport(system::TcpConnection& connection) : connection_(connection) {}
    bool SendLine(const std::string& line, std::string& error) override {
        return connection_.SendAll(line + "\n", error);
    }
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                  std::string& error) override {
        return connection_.ReadLine(line, static_cast<int>(timeout.count()), error);
    }

private:
    system::TcpConnection& connection_;
};

} // namespace qlr::instrument
