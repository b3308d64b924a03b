/*
 * Opens a TCP connection and exchanges lines of text over it, polling before it waits so that a
 * silent peer cannot block a call for good. Small helpers at the top even out Winsock and POSIX
 * for the methods below. Connect tries the host's addresses in turn and keeps the first socket
 * that connects, in non-blocking mode; SendAll and ReadLine use that socket, so they need a
 * Connect that returned true. What arrives beyond a line's end waits in pending_ for the next
 * ReadLine, and Close throws it away.
 */
#include "tcp_connection.h"

#include "system.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#ifdef _WIN32
// Winsock before windows.h, which would bring in the old socket header.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qlr::system {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
int LastSocketError() {
    return WSAGetLastError();
}
std::string SocketReason(int code, const std::string& peer) {
    switch (code) {
    case WSAECONNREFUSED:
        return "connection refused";
    case WSAECONNRESET:
        return peer + " closed the connection";
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
        return "no route to " + peer;
    default:
        // strerror has no words for Winsock's codes, so the number itself is given.
        return "socket error " + std::to_string(code);
    }
}
void CloseSocket(Socket s) {
    closesocket(s);
}
bool StartSockets() {
    // The static runs WSAStartup once, on the first call, and keeps its result: a failed start is
    // not tried again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
int Poll(Socket s, short events, int timeoutMs) {
    WSAPOLLFD fd{s, events, 0};
    return WSAPoll(&fd, 1, timeoutMs);
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
int LastSocketError() {
    return errno;
}
std::string SocketReason(int code, const std::string& peer) {
    switch (code) {
    case ECONNREFUSED:
        return "connection refused";
    case ECONNRESET:
    // ECONNRESET and EPIPE both mean that the peer has gone; EPIPE is what a send gets after that.
    case EPIPE:
        return peer + " closed the connection";
    default:
        return ErrorText(code);
    }
}
void CloseSocket(Socket s) {
    ::close(s);
}
bool StartSockets() {
    return true;
}
// Above 0 the socket is ready, 0 is a timeout, below 0 an error. A broken or closed connection
// counts as ready too, so callers learn its state from the socket call that follows.
int Poll(Socket s, short events, int timeoutMs) {
    pollfd fd{s, events, 0};
    int result = 0;
    do {
        result = ::poll(&fd, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result;
}
#endif

std::string TimedOut(int timeoutMs) {
    return "timed out after " + std::to_string(timeoutMs) + " ms";
}

} // namespace

TcpConnection::~TcpConnection() {
    Close();
}

void TcpConnection::Close() {
    if (socket_ != -1) {
        CloseSocket(static_cast<Socket>(socket_));
        socket_ = -1;
    }
    // Left in place, the old connection's remaining bytes would be read as the first answer of the
    // next one.
    pending_.clear();
}

bool TcpConnection::Connect(const std::string& host, int port, int timeoutMs, std::string& error) {
    Close();
    if (!StartSockets()) {
        error = "the system's sockets cannot be used";
        return false;
    }
    addrinfo hints{};
    // Asks for IPv6 and IPv4 addresses alike; the loop below takes them in the order given.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error = "unknown host " + host;
        return false;
    }
    // Stands when no socket could even be made. Otherwise each failed attempt overwrites it, so
    // the caller gets the last address's reason; after a true, error means nothing.
    error = "connection refused";
    for (addrinfo* a = found; a; a = a->ai_next) {
        const Socket s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == kNoSocket) {
            continue;
        }
        // Connect without blocking, so that a host that never answers meets the deadline.
#ifdef _WIN32
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
#else
        ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
#endif
        int result = ::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        // Read at once, before another call can replace it.
        const int code = LastSocketError();
#ifdef _WIN32
        const bool pending = result != 0 && code == WSAEWOULDBLOCK;
#else
        const bool pending = result != 0 && code == EINPROGRESS;
#endif
        if (result == 0 || pending) {
            // timeoutMs holds for each address: two silent ones at 1000 ms take about 2000 ms. A
            // connect that succeeded at once counts as ready, 1, without a poll.
            result = pending ? Poll(s, POLLOUT, timeoutMs) : 1;
            if (result == 0) {
                error = TimedOut(timeoutMs);
                CloseSocket(s);
                continue;
            }
            // Ready to write does not yet mean connected: a refused attempt makes Poll return 1 as
            // well, and only SO_ERROR tells them apart, here with the code for a refused
            // connection.
            int soError = 0;
            socklen_t length = sizeof soError;
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
            if (result > 0 && soError == 0) {
                // Each command is a short line: sent at once, not held back to be joined
                // with the next (an answer must come before the next question is asked).
                int noDelay = 1;
                setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                           sizeof noDelay);
                socket_ = static_cast<std::intptr_t>(s);
                freeaddrinfo(found);
                return true;
            }
            // soError is 0 when Poll itself failed; the reason is then the last socket error.
            error = SocketReason(soError ? soError : LastSocketError(), peer_);
        } else {
            error = SocketReason(code, peer_);
        }
        CloseSocket(s);
    }
    freeaddrinfo(found);
    return false;
}

// On false, part of bytes may already have gone out. The timeout covers each wait for room, not
// the whole send.
bool TcpConnection::SendAll(std::string_view bytes, std::string& error) {
    const Socket s = static_cast<Socket>(socket_);
    while (!bytes.empty()) {
        if (Poll(s, POLLOUT, kDefaultSendTimeoutMs) <= 0) {
            error = TimedOut(kDefaultSendTimeoutMs);
            return false;
        }
#ifdef _WIN32
        const int sent = ::send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
#else
        // Without MSG_NOSIGNAL, a send to a closed connection would raise SIGPIPE, which ends the
        // process by default; with it the send fails with EPIPE.
        const ssize_t sent = ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
#endif
        if (sent < 0) {
#ifndef _WIN32
            // The socket is non-blocking, so a send can still find no room after the poll; it goes
            // back to waiting.
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
#endif
            error = SocketReason(LastSocketError(), peer_);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool TcpConnection::ReadLine(std::string& line, int timeoutMs, std::string& error) {
    const Socket s = static_cast<Socket>(socket_);
    // One deadline for the whole call: a peer that sends a byte now and then does not extend it.
    // The steady clock ignores changes of the system's time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t lf = pending_.find('\n');
        // Looked for before the deadline is checked, so a line already received is handed out even
        // with a timeout of 0. From "1.5\r\n2" the line is "1.5", and "2" stays for the next call.
        if (lf != std::string::npos) {
            line.assign(pending_, 0, lf);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            pending_.erase(0, lf + 1);
            return true;
        }
        // An answer has a bound: a stream without a line end is not an instrument.
        if (pending_.size() > kMaxLineBytes) {
            error = peer_ + " sent more than " + std::to_string(kMaxLineBytes) +
                    " bytes without a line end";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The test of left comes first because poll takes a negative timeout as waiting without
        // end. A Poll that fails is let through, and recv then gives the reason.
        if (left <= 0 || Poll(s, POLLIN, static_cast<int>(left)) == 0) {
            error = TimedOut(timeoutMs);
            return false;
        }
        // A read follows only when pending_ holds at most 65536 bytes, so it never grows past
        // 65536 + 4096 = 69632.
        char buffer[4096];
#ifdef _WIN32
        const int got = ::recv(s, buffer, static_cast<int>(sizeof buffer), 0);
#else
        const ssize_t got = ::recv(s, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
#endif
        // 0 bytes is the peer's orderly close. A line begun without its LF is not handed out.
        if (got == 0) {
            error = peer_ + " closed the connection";
            return false;
        }
        if (got < 0) {
            error = SocketReason(LastSocketError(), peer_);
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace qlr::system
