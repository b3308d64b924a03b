#include "http_test_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace qlr::test_support {

HttpTestServer::HttpTestServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::OnConnection);
}

HttpTestServer::~HttpTestServer() {
    for (const QPointer<QTcpSocket>& socket : stalled_) {
        if (socket) {
            socket->abort();
        }
    }
}

QString HttpTestServer::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void HttpTestServer::OnConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& request = requests_[socket];
            request += socket->readAll();
            if (!request.contains("\r\n\r\n")) {
                return;
            }
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            Answer(socket, words.size() > 1 ? QString::fromLatin1(words[1]) : QString());
        });
        connect(socket, &QObject::destroyed, this, [this, socket] { requests_.remove(socket); });
    }
}

void HttpTestServer::Answer(QTcpSocket* socket, const QString& path) {
    hits_[path] += 1;
    const Response response = routes_.value(path, Response{404, "not found"});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Content-Type: text/plain\r\n";
    if (!response.location.isEmpty()) {
        head += "Location: " + response.location + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    switch (response.mode) {
    case Mode::Whole:
        socket->write(response.body);
        socket->disconnectFromHost();
        break;
    case Mode::StallMidBody:
        socket->write(response.body.left(response.body.size() / 2));
        socket->flush();
        stalled_.append(socket); // left open: the client must give up by itself
        break;
    case Mode::CloseMidBody:
        socket->write(response.body.left(response.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        break;
    }
}

} // namespace qlr::test_support
