/*
 * Fetches one URL into memory while the caller waits: a local event loop runs behind a progress
 * dialog until the reply finishes. Cancel, the overall deadline and the size limit each set a flag
 * of their own and abort the reply, which ends the loop through its finished signal. Afterwards
 * the flags, the network error and the HTTP status are turned into one reason, and body is written
 * only on success.
 */
#include "qt_downloader.h"

#include "settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

namespace qlr::platform {

// The address and the time-out are kept as functions, not values, so each download asks the
// settings again.
QtDownloader::QtDownloader(QWidget* parent)
    : parent_(parent), url_(&settings::NoaaUrl), timeout_(&settings::NoaaTimeoutSeconds) {}

bool QtDownloader::Download(std::string& body, std::string& reason) {
    const QUrl url(url_());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        reason = "only http and https addresses can be fetched: " + url.toString().toStdString();
        return false;
    }

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    const int timeoutMs = timeout_() * 1000;
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.get(request);

    // A range of 0 to 0 shows a busy bar until the total length is known.
    QProgressDialog progress(QStringLiteral("Downloading the NOAA solar flux file..."),
                             QStringLiteral("Cancel"), 0, 0, parent_);
    progress.setWindowTitle(QStringLiteral("QLR"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching its maximum, before the reply
    // has finished.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    QEventLoop loop;
    QTimer deadline; // the transfer time-out only notices silence, not a trickle
    deadline.setSingleShot(true);
    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        reply->abort();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the bytes received are
                         // checked as well; a declared length over the limit stops the transfer
                         // early.
                         if (received > kMaxBytes || total > kMaxBytes) {
                             tooLarge = true;
                             reply->abort();
                             return;
                         }
                         if (total > 0) {
                             progress.setMaximum(static_cast<int>(total));
                             progress.setValue(static_cast<int>(received));
                         }
                     });
    deadline.start(timeoutMs);
    progress.show();
    // A reply that has already finished does not emit its signal again, and exec() would then
    // never return.
    if (!reply->isFinished()) {
        loop.exec();
    }
    progress.hide();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // After an error the data stays empty, so a partial body is never handed on.
    const QByteArray data =
        reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    const QString error = reply->errorString();
    const QNetworkReply::NetworkError code = reply->error();
    reply->deleteLater();

    // The network error comes first: after a time-out the status may still read 200.
    if (cancelled) {
        // An aborted reply reports OperationCanceledError whatever the cause, so cancelled and
        // tooLarge must be tested before the time-out branch, which accepts that code.
        reason = "cancelled";
    } else if (tooLarge || data.size() > kMaxBytes) {
        reason = "the answer is larger than 1 MiB: not the indices file";
    } else if (timedOut || code == QNetworkReply::OperationCanceledError ||
               code == QNetworkReply::TimeoutError) {
        reason = "no complete answer within " + std::to_string(timeout_()) + " s";
    } else if (status != 0 && (status < 200 || status > 299)) {
        // The status is 0 when no HTTP answer came; that case goes on to the network error's own
        // text.
        reason = "HTTP status " + std::to_string(status);
    } else if (code != QNetworkReply::NoError) {
        reason = error.toStdString();
    } else if (data.isEmpty()) {
        reason = "the answer was empty";
    } else {
        body.assign(data.constData(), static_cast<std::size_t>(data.size()));
        return true;
    }
    return false;
}

} // namespace qlr::platform
