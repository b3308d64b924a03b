/*
 * Fetches one small body over HTTP or HTTPS while a nested event loop runs, so the call is
 * synchronous for its caller. The handlers for Cancel, the deadline and the size limit each set a
 * flag and abort the reply, which finishes it and ends the loop. The flags are then read before
 * the network error, because an abort leaves the same error code whatever its cause. Notices about
 * the time-out setting gather in notices_ until TakeNotices collects them, whether or not the
 * download worked.
 */
#include "qt_downloader.h"

#include "settings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressDialog>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace qlr::qt_layer {
namespace {

// The reason for a failed reply, in words a user can act on. The network error comes
// first: after a time-out the status may still read 200.
std::string NetworkReason(QNetworkReply::NetworkError code, const QString& errorString,
                          const QStringList& sslErrors) {
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return "connection refused";
    case QNetworkReply::HostNotFoundError:
        return "host not found";
    case QNetworkReply::TooManyRedirectsError:
        return "too many redirects";
    case QNetworkReply::InsecureRedirectError:
        return "a redirect from https to http was refused";
    case QNetworkReply::SslHandshakeFailedError:
        // The individual certificate errors say more than the general text, which serves only when
        // none was collected.
        return "certificate problem: " +
               (sslErrors.isEmpty() ? errorString : sslErrors.join(QStringLiteral("; ")))
                   .toStdString();
    case QNetworkReply::RemoteHostClosedError:
        return "the connection was closed before the answer was complete";
    default:
        return errorString.toStdString();
    }
}

} // namespace

// The defaults are functions, not values, so a changed setting takes effect at the next download
// without a new object.
QtDownloader::QtDownloader(QWidget* parent)
    : parent_(parent), url_(&settings::NoaaUrl), timeout_(&settings::NoaaTimeoutSetting) {}

std::vector<std::string> QtDownloader::TakeNotices() {
    std::vector<std::string> notices;
    // The swap leaves notices_ empty, so each notice is handed over once.
    notices.swap(notices_);
    return notices;
}

bool QtDownloader::Download(std::string& body, std::string& reason) {
    const QUrl url(url_());
    const QString scheme = url.scheme().toLower();
    // QNetworkAccessManager would also open other schemes, such as file. An empty address is
    // invalid and ends here too.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        reason = "only http and https addresses can be fetched: " + url.toString().toStdString();
        return false;
    }
    std::string problem;
    const int timeoutSeconds = settings::TimeoutSeconds(timeout_(), &problem);
    // A bad time-out does not stop the download: the default is already in timeoutSeconds, and the
    // text waits for TakeNotices.
    if (!problem.empty()) {
        notices_.push_back(problem);
    }

    // The reply is a child of this local object, so it cannot outlive the call; whatever is needed
    // from it must be copied out before the return.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Redirects are followed except from https to http, which ends as InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The largest setting, 3600 s, gives 3,600,000 ms, which fits an int.
    const int timeoutMs = timeoutSeconds * 1000;
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.get(request);

    // Minimum and maximum both 0 show a busy bar until the size of the body is known.
    QProgressDialog progress(QStringLiteral("Downloading the NOAA solar flux file..."),
                             QStringLiteral("Cancel"), 0, 0, parent_);
    progress.setWindowTitle(QStringLiteral("QLR"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With either of these left on, the dialog would act by itself when the bar reaches its
    // maximum, before the reply has finished.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    QEventLoop loop;
    QTimer deadline; // the transfer time-out only notices silence, not a trickle
    deadline.setSingleShot(true);
    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;
    QStringList sslErrors;
    // abort() emits finished as well, so this one connection ends the loop for success, failure
    // and all three aborts.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        for (const QSslError& error : errors) {
            sslErrors << error.errorString();
        }
    });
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
                         // total is -1 when the server states no length; then only received can
                         // trip the limit and the bar stays busy. A stated length over the limit
                         // stops the transfer early.
                         if (received > kMaxBytes || total > kMaxBytes) {
                             tooLarge = true;
                             reply->abort();
                             return;
                         }
                         if (total > 0) {
                             // Both casts fit an int, as neither number can exceed 1,048,576 here.
                             progress.setMaximum(static_cast<int>(total));
                             progress.setValue(static_cast<int>(received));
                         }
                     });
    deadline.start(timeoutMs);
    progress.show();
    // A quit() that comes before exec() has no effect, so entering the loop with a finished reply
    // would wait for a signal already gone.
    if (!reply->isFinished()) {
        loop.exec();
    }
    progress.hide();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString phrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    // After an error the body may be incomplete, so it is not read at all.
    const QByteArray data =
        reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    const QString error = reply->errorString();
    const QNetworkReply::NetworkError code = reply->error();
    reply->deleteLater();

    // The order of these tests matters. Cancel, the size limit and the deadline all end in an
    // aborted reply, so their flags come first; an OperationCanceledError with no flag set is then
    // put down to the transfer time-out.
    if (cancelled) {
        reason = "cancelled";
    } else if (tooLarge || data.size() > kMaxBytes) {
        reason = "the answer is over 1 MiB: not the indices file";
    } else if (timedOut || code == QNetworkReply::OperationCanceledError ||
               code == QNetworkReply::TimeoutError) {
        reason = "timed out after " + std::to_string(timeoutSeconds) + " s";
    } else if (code > QNetworkReply::NoError && code < QNetworkReply::ProxyConnectionRefusedError) {
        // Connection-level failures (refused, redirects, certificates) say more than the
        // status of the last answer, which may be a redirect's.
        reason = NetworkReason(code, error, sslErrors);
    } else if (status != 0 && (status < 200 || status > 299)) {
        // For example "HTTP 404 Not Found", or just "HTTP 404" when the server sends no phrase, as
        // under HTTP/2.
        reason = "HTTP " + std::to_string(status) +
                 (phrase.isEmpty() ? std::string() : " " + phrase.toStdString());
    } else if (code != QNetworkReply::NoError) {
        // Left for errors from the proxy range upwards whose status is missing or in the 200s.
        reason = NetworkReason(code, error, sslErrors);
    } else if (data.isEmpty()) {
        reason = "empty answer";
    } else {
        // body is written only on success; after a failure it still holds what the caller passed
        // in.
        body.assign(data.constData(), static_cast<std::size_t>(data.size()));
        return true;
    }
    return false;
}

} // namespace qlr::qt_layer
