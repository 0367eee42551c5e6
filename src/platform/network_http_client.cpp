#include "network_http_client.h"

#include "base/exceptions.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QUrl>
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
} // namespace

NetworkHttpClient::NetworkHttpClient(std::chrono::milliseconds timeout)
    : _timeout(timeout)
{
    _manager.setCookieJar(new NoCookieJar(&_manager));
}

NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request)
{
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw NetworkException(QStringLiteral("Invalid address: ") + request.url);

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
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

    co_await qCoro(reply.get()).waitForFinished();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Codes below 200 are transport and proxy failures; a status that came before one of them
    // (an answer cut off mid-body) is no answer either.
    const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    if (!status.isValid() || transportFailed) {
        QString reason = reply->errorString();
        if (reply->error() == QNetworkReply::OperationCanceledError)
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
