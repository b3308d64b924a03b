/*
 * Exchanges newline-ended text with an instrument over a TCP socket, using Qt's blocking waits
 * instead of signals. Connect has to succeed before SendLine and ReadLine can work. Bytes that
 * arrive beyond a line end stay in pending_ for the next ReadLine, so nothing is lost between
 * calls. A method that fails returns false with the reason in error.
 */
#include "qt_instrument_transport.h"

#include <QElapsedTimer>

namespace qlr::qt_layer {
namespace {

constexpr int kSliceMs = 50;
// 65536 bytes; ReadLine's message spells the number out, so the two must change together.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

std::string TimedOut(long long timeoutMs) {
    return "timed out after " + std::to_string(timeoutMs) + " ms";
}

} // namespace

// Reads the socket's latest error, so call it straight after the failed step, before another
// operation replaces it.
std::string QtTcpTransport::Reason() const {
    switch (socket_.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return "connection refused";
    case QAbstractSocket::RemoteHostClosedError:
        return peer_ + " closed the connection";
    case QAbstractSocket::HostNotFoundError:
        return "unknown host " + socket_.peerName().toStdString();
    default:
        return socket_.errorString().toStdString();
    }
}

bool QtTcpTransport::Connect(const QString& host, quint16 port, int timeoutMs, std::string& error) {
    socket_.connectToHost(host, port);
    QElapsedTimer clock;
    clock.start();
    while (socket_.state() != QAbstractSocket::ConnectedState) {
        if (cancelled_) {
            error = "cancelled";
            return false;
        }
        if (clock.elapsed() >= timeoutMs) {
            socket_.abort();
            error = TimedOut(timeoutMs);
            return false;
        }
        if (!socket_.waitForConnected(kSliceMs) &&
            socket_.state() == QAbstractSocket::UnconnectedState) {
            error = Reason();
            return false;
        }
    }
    // Each command is a short line: sent at once, not joined with the next.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

bool QtTcpTransport::SendLine(const std::string& line, std::string& error) {
    const QByteArray bytes = QByteArray::fromStdString(line + "\n");
    // write() only queues the bytes; the waits below push them out, as no event loop is needed
    // here.
    if (socket_.write(bytes) != bytes.size()) {
        error = Reason();
        return false;
    }
    while (socket_.bytesToWrite() > 0) {
        if (cancelled_) {
            error = "cancelled";
            return false;
        }
        // A slice that runs out while the connection stands is no failure, and the loop goes on.
        if (!socket_.waitForBytesWritten(kSliceMs) &&
            socket_.state() != QAbstractSocket::ConnectedState) {
            error = Reason();
            return false;
        }
    }
    return true;
}

bool QtTcpTransport::ReadLine(std::string& line, std::chrono::milliseconds timeout,
                              std::string& error) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // Buffered lines are served before the clock or cancelled is looked at. If "OK\r\n1.5\r\n"
        // arrives at once, this call returns "OK" and the next returns "1.5" without touching the
        // socket.
        const qsizetype lf = pending_.indexOf('\n');
        if (lf >= 0) {
            QByteArray found = pending_.left(lf);
            pending_.remove(0, lf + 1);
            if (found.endsWith('\r')) {
                found.chop(1);
            }
            line = found.toStdString();
            return true;
        }
        // Tested after the search, so it applies only to data without a line end.
        if (pending_.size() > kMaxLineBytes) {
            error = peer_ + " sent more than 65536 bytes without a line end";
            return false;
        }
        if (cancelled_) {
            error = "cancelled";
            return false;
        }
        // The limit covers the whole line, not each slice. A partial line stays in pending_, and a
        // later call carries on from it.
        if (clock.elapsed() >= timeout.count()) {
            error = TimedOut(timeout.count());
            return false;
        }
        // Bytes already in the socket are taken without waiting, since waitForReadyRead wakes only
        // for new ones. This also reads what a peer sent before it closed.
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(kSliceMs) &&
            socket_.state() != QAbstractSocket::ConnectedState) {
            error = Reason();
            return false;
        }
        pending_.append(socket_.readAll());
    }
}

} // namespace qlr::qt_layer
