#include "api_service.h"

#include "di/locator.h"
#include "services/local/domain_service.h"

#include <QUrl>

QString pathSegment(const QString &identifier)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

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

QCoro::Task<QString> ApiService::partyDocumentAddress(QString before, QString visitorId, QString after, DocumentPerson person) const
{
    QString url = co_await serverAddress(before + pathSegment(visitorId) + after);
    switch (person.kind) {
    case DocumentPerson::Kind::wholeParty:
        break;
    case DocumentPerson::Kind::mainGuest:
        url += QStringLiteral("?type=main");
        break;
    case DocumentPerson::Kind::escort:
        url += QStringLiteral("?type=escort&escort=") + QString::number(person.escortNumber);
        break;
    }
    co_return url;
}

QCoro::Task<HttpResponse> ApiService::send(QString operation, HttpRequest request) const
{
    log(operation + QStringLiteral("(): Req: ") + request.url);
    co_return co_await _http.send(std::move(request));
}
