#include "api_service.h"

#include "di/locator.h"
#include "services/local/domain_service.h"

ApiService::ApiService(QString tag)
    : Loggable(std::move(tag))
    , _domains(getIt<DomainService>())
    , _http(getIt<HttpClient>())
{
}

QCoro::Task<QString> ApiService::serverAddress(QString path) const
{
    const QString base = co_await _domains.getDomain();
    co_return base + path;
}

HttpHeaders ApiService::bearerHeaders(const QString &accessToken, const QByteArray &contentType)
{
    return {{"Content-Type", contentType}, {"authorization", "Bearer " + accessToken.toUtf8()}};
}

QCoro::Task<HttpResponse> ApiService::send(QString operation, HttpRequest request) const
{
    log(operation + QStringLiteral("(): Req: ") + request.url);
    co_return co_await _http.send(std::move(request));
}
