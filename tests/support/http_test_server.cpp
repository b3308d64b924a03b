/*
 * Answers HTTP/1.1 requests on a loopback port from a table of routes, and cuts, stalls or slows
 * the body where a route asks for it. Both constructors end in Listen, which ties new connections
 * to OnConnection; that gathers a request head in requests_ and hands its path to Answer, which
 * counts the hit and writes the response. Everything runs on Qt signals and timers, so the thread
 * that owns the server needs a running event loop. Sockets left open on purpose are noted in
 * stalled_ until the destructor aborts them.
 */
#include "http_test_server.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/socket.h>

namespace qlr::test_support {
namespace {

QByteArray ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

HttpTestServer::HttpTestServer() : server_(std::make_unique<QTcpServer>()) {
    Listen();
}

// The TLS settings go in before Listen, so that the first handshake already has the certificate.
// No client certificate is asked for, and HTTP/1.1 is the one protocol offered because Answer
// writes nothing else.
HttpTestServer::HttpTestServer(const QSslCertificate& certificate, const QSslKey& key) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    server->setSslConfiguration(configuration);
    server_ = std::move(server);
    tls_ = true;
    Listen();
}

void HttpTestServer::Listen() {
    // Port 0 lets the system pick a free port; Url reads the number back from the server.
    server_->listen(QHostAddress::LocalHost, 0);
    // Emitted when a connection can be taken: for TLS only once its handshake is done.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this,
            &HttpTestServer::OnConnection);
}

HttpTestServer::~HttpTestServer() {
    // A QPointer turns null when its socket is deleted, so connections already gone are passed
    // over.
    for (const QPointer<QTcpSocket>& socket : stalled_) {
        if (socket) {
            socket->abort();
        }
    }
}

// The path is filled in last: a percent sequence in it, such as %20, is then not taken for a
// placeholder by a later arg.
QString HttpTestServer::Url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(server_->serverPort())
        .arg(path);
}

void HttpTestServer::OnConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        const auto read = [this, socket] {
            // A head may arrive in pieces; nothing is answered until the blank line that ends it
            // is there.
            QByteArray& request = requests_[socket];
            request += socket->readAll();
            if (!request.contains("\r\n\r\n")) {
                return;
            }
            // "GET /file HTTP/1.1" gives "/file". A query string stays part of the path, so
            // "/file?x=1" needs a route of its own.
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            Answer(socket, words.size() > 1 ? QString::fromLatin1(words[1]) : QString());
        };
        connect(socket, &QTcpSocket::readyRead, this, read);
        // The map is keyed by address: without this, a new socket at a reused address would start
        // with old bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { requests_.remove(socket); });
        if (socket->bytesAvailable() > 0) {
            read(); // the request may have come with the handshake
        }
    }
}

void HttpTestServer::Answer(QTcpSocket* socket, const QString& path) {
    // Counted before the lookup, so requests for paths without a route, answered with 404, show in
    // Hits too.
    hits_[path] += 1;
    const Response response = routes_.value(path, Response{404, "not found"});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                      ReasonPhrase(response.status) + "\r\n";
    if (response.mode == Mode::Chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        // The full size is announced even when half is sent, which is how a client can tell the
        // body was cut: for 1000 bytes it reads 1000 and gets 500.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += "Content-Type: text/plain\r\n";
    if (!response.location.isEmpty()) {
        head += "Location: " + response.location + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // Rounded down: 5 bytes give 2, and a body of one byte or none gives nothing.
    const QByteArray half = response.body.left(response.body.size() / 2);
    switch (response.mode) {
    case Mode::Whole:
        socket->write(response.body);
        socket->disconnectFromHost();
        break;
    case Mode::StallMidBody:
        socket->write(half);
        socket->flush();
        stalled_.append(socket); // left open: the client must give up by itself
        break;
    case Mode::CloseMidBody:
        socket->write(half);
        socket->flush();
        socket->disconnectFromHost();
        break;
    case Mode::ResetMidBody:
        socket->write(half);
        socket->flush();
        // The wait gives the client time to read the half, since a reset can discard data not yet
        // read. With the socket as context, the timer does nothing once the socket is gone.
        QTimer::singleShot(50, socket, [socket] {
            // A zero linger time makes the close send a reset instead of an orderly end.
            const linger reset{1, 0};
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                         &reset, sizeof reset);
            socket->abort();
        });
        break;
    case Mode::Trickle: {
        stalled_.append(socket);
        // The timer is the socket's child and ends with it. The count is shared because the
        // lambda's own copies are const. A body of 30 bytes takes about 3 seconds, after which the
        // connection stays open.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, sent, body = response.body] {
            if (*sent < body.size()) {
                socket->write(body.mid(*sent, 1));
                ++*sent;
            }
        });
        timer->start(100);
        break;
    }
    case Mode::Chunked: {
        // Chunks of 64 KiB until the body is sent, then the last chunk.
        constexpr qsizetype kChunk = 64 * 1024;
        // 100000 bytes go out as chunks of 10000 and 86a0 (hexadecimal for 65536 and 34464). An
        // empty body skips the loop, as a chunk of size zero means the end.
        for (qsizetype at = 0; at < response.body.size(); at += kChunk) {
            const QByteArray chunk = response.body.mid(at, kChunk);
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        }
        socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
        break;
    }
    }
}

// Runs openssl with a 30 second limit and reads both files into memory before the temporary folder
// is removed on return. The key has no passphrase, so QSslKey can load it unaided. The address is
// also given as an alternative name, which clients compare with the host they connect to.
SelfSignedCertificate SelfSignedCertificate::Make() {
    QTemporaryDir folder;
    QProcess openssl;
    openssl.setWorkingDirectory(folder.path());
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out",
                   "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return {};
    }
    QFile cert(folder.filePath(QStringLiteral("cert.pem")));
    QFile key(folder.filePath(QStringLiteral("key.pem")));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        return {};
    }
    return {QSslCertificate(cert.readAll()), QSslKey(key.readAll(), QSsl::Rsa)};
}

} // namespace qlr::test_support
