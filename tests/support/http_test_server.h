#pragma once

// A real HTTP server on 127.0.0.1 for download tests: serves fixed answers per path and
// can misbehave on purpose (stall mid-body, close mid-body, redirect).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace qlr::test_support {

class HttpTestServer : public QObject {
public:
    enum class Mode { Whole, StallMidBody, CloseMidBody };
    struct Response {
        Response(int status = 200, QByteArray body = {}, Mode mode = Mode::Whole,
                 QByteArray location = {})
            : status(status), body(std::move(body)), mode(mode), location(std::move(location)) {}
        int status;
        QByteArray body;
        Mode mode;
        QByteArray location; // for redirects
    };

    HttpTestServer();
    ~HttpTestServer() override;

    QString Url(const QString& path) const;
    void Route(const QString& path, Response response) { routes_[path] = std::move(response); }
    int Hits(const QString& path) const { return hits_.value(path); }

private:
    void OnConnection();
    void Answer(QTcpSocket* socket, const QString& path);

    QTcpServer server_;
    QMap<QString, Response> routes_;
    QMap<QString, int> hits_;
    QMap<QTcpSocket*, QByteArray> requests_;
    QList<QPointer<QTcpSocket>> stalled_;
};

} // namespace qlr::test_support
