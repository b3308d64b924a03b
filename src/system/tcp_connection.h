#pragma once

// A TCP connection for line-oriented protocols, through the system's sockets (POSIX or
// Winsock): connect, send and read a line, each with a deadline.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qlr::system {

// A TCP connection for line-oriented protocols (an instrument's SCPI port), with
// deadlines. Each call gives false with the reason in words.
class TcpConnection {
public:
    // peer: how the reasons name the other end ("the rotator closed the connection").
    explicit TcpConnection(std::string peer = "the instrument") : peer_(std::move(peer)) {}
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    ~TcpConnection();

    bool Connect(const std::string& host, int port, int timeoutMs, std::string& error);
    bool SendAll(std::string_view bytes, std::string& error);
    // Up to and without the next LF (a CR before it dropped).
    bool ReadLine(std::string& line, int timeoutMs, std::string& error);
    void Close();

    static constexpr int kDefaultSendTimeoutMs = 5000;
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

private:
    std::string peer_;
    std::intptr_t socket_ = -1;
    std::string pending_; // received after the last line handed out
};

} // namespace qlr::system
