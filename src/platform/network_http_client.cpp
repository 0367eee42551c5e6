#include "network_http_client.h"

#include "platform/tls_trust.h"

#include "base/exceptions.h"
#include "log_sink.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {
// Refuses every cookie, in case a request ever forgets the per-request "manual" attributes.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(443) == b.port(443);
}

// The request to send after a redirect, or a NetworkException when it must not be followed.
HttpRequest redirected(HttpRequest request, int status, const QByteArray &location)
{
    const QUrl from(request.url);
    const QUrl to = from.resolved(QUrl::fromEncoded(location));
    if (!to.isValid() || to.host().isEmpty())
        throw NetworkException(QStringLiteral("Redirect to an invalid address, uri=") + request.url);
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
        throw NetworkException(QStringLiteral("Redirect to an unencrypted address refused, uri=") + request.url);
    if (!sameOrigin(from, to))
        request.headers.removeIf([](const auto &header) { return header.first.compare("authorization", Qt::CaseInsensitive) == 0; });
    if (status == 303 && request.method != "HEAD") {
        request.method = "GET";
        request.body.reset();
        request.headers.removeIf([](const auto &header) { return header.first.compare("content-type", Qt::CaseInsensitive) == 0; });
    }
    request.url = to.toString(QUrl::FullyEncoded);
    return request;
}

const PlatformLog &clientLog()
{
    static const PlatformLog log(QStringLiteral("NetworkHttpClient"));
    return log;
}
} // namespace

NetworkHttpClient::NetworkHttpClient(std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : _timeout(timeout)
    , _deadline(deadline)
{
    _manager.setCookieJar(new NoCookieJar(&_manager));
}

NetworkHttpClient::~NetworkHttpClient() = default;

void NetworkHttpClient::cancelAll()
{
    // Each abort ends its reply; the task waiting on it goes on from a posted event and ends in a
    // NetworkException.
    _cancelling = true;
    const QList<QNetworkReply *> inFlight = _manager.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : inFlight)
        if (reply->isRunning())
            reply->abort();
    // The waiting tasks resume from posted events: delivered now, while what they return to is
    // still there (the replies go with this client).
    QCoreApplication::sendPostedEvents();
    _cancelling = false;
}

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request)
{
    const QDeadlineTimer deadline(_deadline);
    for (int redirects = 0;; ++redirects) {
        HttpResponse response = co_await sendOnce(request, deadline);
        const QByteArray location = response.header("location");
        if (!isRedirect(response.statusCode) || location.isEmpty())
            co_return response;
        if (redirects == maxRedirects)
            throw NetworkException(QStringLiteral("More than %1 redirects, uri=").arg(maxRedirects) + request.url);
        request = redirected(std::move(request), response.statusCode, location);
        clientLog().info(QStringLiteral("send(): %1 redirect to ").arg(response.statusCode) + request.url);
    }
}

QCoro::Task<HttpResponse> NetworkHttpClient::sendOnce(const HttpRequest &request, QDeadlineTimer deadline)
{
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw NetworkException(QStringLiteral("Invalid address: ") + request.url);

    // The request copies the default TLS configuration: the start's trusted roots must be in it.
    co_await trustedRootsLoaded();
    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt would carry every header, the token too, to wherever a redirect points.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setTransferTimeout(static_cast<int>(_timeout.count()));
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (request.body)
        reply.reset(_manager.sendCustomRequest(networkRequest, request.method, *request.body));
    else
        reply.reset(_manager.sendCustomRequest(networkRequest, request.method));

    QStringList sslProblems;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [&sslProblems](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            sslProblems << error.errorString();
    });

    // Why the client itself ended the transfer, if it did.
    QString abortReason;
    QNetworkReply *const raw = reply.get();
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    // The abort is queued: it resumes this coroutine, which must not end (and destroy the timer)
    // inside the timer's own signal.
    const auto abortLater = [raw] { QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection); };
    QObject::connect(&deadlineTimer, &QTimer::timeout, raw, [&abortReason, abortLater, this] {
        abortReason = QStringLiteral("No complete answer within %1 ms").arg(_deadline.count());
        abortLater();
    });
    deadlineTimer.start(std::max<qint64>(0, deadline.remainingTime()));
    const qint64 cap = answerCap(request.purpose);
    const auto refuseOver = [&abortReason, abortLater, cap](qint64 bytes) {
        if (abortReason.isEmpty() && bytes > cap) {
            abortReason = QStringLiteral("Answer larger than %1 bytes").arg(cap);
            abortLater();
        }
    };
    // The declared length with the headers, and the bytes received on every arrival: Qt reports
    // progress only with body bytes, and holds back reports that come quickly after one another,
    // so the last one before a server stalls would come only with the time-out.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, refuseOver] {
        bool declared = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
        if (declared)
            refuseOver(length);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, refuseOver] { refuseOver(raw->bytesAvailable()); });

    co_await qCoro(raw).waitForFinished();
    deadlineTimer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Codes below 200 are transport and proxy failures; a status that came before one of them
    // (an answer cut off mid-body) is no answer either.
    const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    if (!abortReason.isEmpty() || !status.isValid() || transportFailed) {
        QString reason = reply->errorString();
        if (!abortReason.isEmpty())
            reason = abortReason;
        else if (_cancelling)
            reason = QStringLiteral("Cancelled: the station is closing");
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            reason = QStringLiteral("No answer within %1 ms").arg(_timeout.count());
        else if (!sslProblems.isEmpty())
            reason = sslProblems.join(QStringLiteral("; "));
        // A failed connection stays cached with the state it failed in (a refused certificate,
        // a dead keep-alive); the next request must start afresh.
        _manager.clearConnectionCache();
        throw NetworkException(reason + QStringLiteral(", uri=") + request.url);
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({name.toLower(), value});
    response.body = reply->readAll();
    co_return response;
}
