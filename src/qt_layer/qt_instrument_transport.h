#pragma once

// An instrument's SCPI port through QTcpSocket, for a worker thread: each wait is cut into
// short slices so that Cancel is felt at once, and the window's thread never waits.

#include "instrument/scpi_session.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <atomic>
#include <string>
#include <utility>

namespace qlr::qt_layer {

class QtTcpTransport final : public instrument::Transport {
public:
    // cancelled is read between slices of every wait; peer names the other end in reasons.
    QtTcpTransport(const std::atomic<bool>& cancelled, std::string peer)
        : cancelled_(cancelled), peer_(std::move(peer)) {}

    bool Connect(const QString& host, quint16 port, int timeoutMs, std::string& error);
    bool SendLine(const std::string& line, std::string& error) override;
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout,
                  std::string& error) override;

private:
    std::string Reason() const;

    const std::atomic<bool>& cancelled_;
    std::string peer_;
    QTcpSocket socket_;
    QByteArray pending_;
};

} // namespace qlr::qt_layer
