#pragma once

// A real HTTP(S) server on 127.0.0.1 for download tests: serves fixed answers per path and
// can misbehave on purpose (stall, close or reset mid-body, trickle, stream chunks).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

namespace qlr::test_support {

class HttpTestServer : public QObject {
public:
    enum class Mode {
        Whole,
        StallMidBody, // half the body, then silence with the connection open
        CloseMidBody, // half the body, then an orderly close
        ResetMidBody, // half the body, then a reset
        Trickle,      // one byte every 100 ms, never silent for long
        Chunked,      // chunked transfer coding, no length announced
    };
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
    // HTTPS with this certificate and key.
    HttpTestServer(const QSslCertificate& certificate, const QSslKey& key);
    ~HttpTestServer() override;

    QString Url(const QString& path) const;
    void Route(const QString& path, Response response) { routes_[path] = std::move(response); }
    int Hits(const QString& path) const { return hits_.value(path); }

private:
    void Listen();
    void OnConnection();
    void Answer(QTcpSocket* socket, const QString& path);

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QMap<QString, Response> routes_;
    QMap<QString, int> hits_;
    QMap<QTcpSocket*, QByteArray> requests_;
    QList<QPointer<QTcpSocket>> stalled_;
};

// A self-signed certificate for 127.0.0.1, made with openssl in a temporary folder; null
// when openssl is not there.
struct SelfSignedCertificate {
    QSslCertificate certificate;
    QSslKey key;
    static SelfSignedCertificate Make();
};

} // namespace qlr::test_support
