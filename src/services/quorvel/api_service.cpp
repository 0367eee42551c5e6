/*
 * Builds server addresses from the stored base address, attaches bearer headers, and funnels every
 * request through send(), which logs the address and hands the request to the HTTP client.
 * sendAuthorised resolves the address and passes on to sendAuthorisedTo. That method reads the
 * token, logs the body line, builds the request and calls send(). Derived services choose at
 * construction whether the token store is looked up at all.
 */
#include "api_service.h"

#include "di/locator.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"

#include <QUrl>
#include <stdexcept>

QString pathSegment(const QString &identifier)
{
    // Every character outside letters, digits and "-._~" is encoded from its UTF-8 bytes; for
    // example, "a/b c" becomes "a%2Fb%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

ApiService::ApiService(QString tag, SignIn signIn)
    : Loggable(std::move(tag))
    , _domains(getIt<DomainService>())
    , _http(getIt<HttpClient>())
    , _tokens(signIn == SignIn::Sent ? &getIt<AuthTokenService>() : nullptr)
{
}

QCoro::Task<QString> ApiService::serverAddress(QString path) const
{
    const QString base = co_await _domains.getDomain();
    // This is plain concatenation, so the base address has to end with "/" for a relative path
    // such as "auth/accounts" to join correctly.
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
        // For example, before "party/", id "42", after "/pdf" and escort 2 give the base address +
        // "party/42/pdf?type=escort&escort=2".
        url += QStringLiteral("?type=escort&escort=") + QString::number(person.escortNumber);
        break;
    }
    co_return url;
}

QCoro::Task<HttpResponse> ApiService::send(QString operation, HttpRequest request) const
{
    log(operation + QStringLiteral("(): Req: ") + logValue(request.url, loggedHeadBytes));
    co_return co_await _http.send(std::move(request));
}

ApiService::AuthorisedRequest ApiService::AuthorisedRequest::get(QByteArray contentType)
{
    AuthorisedRequest request;
    request.contentType = std::move(contentType);
    return request;
}

ApiService::AuthorisedRequest ApiService::AuthorisedRequest::json(QByteArray method, QString text, std::optional<QString> bodyLine)
{
    AuthorisedRequest request;
    request.method = std::move(method);
    request.text = std::move(text);
    request.bodyLine = std::move(bodyLine);
    return request;
}

QCoro::Task<HttpResponse> ApiService::sendAuthorised(QString operation, QString path, AuthorisedRequest request) const
{
    QString url = co_await serverAddress(std::move(path));
    co_return co_await sendAuthorisedTo(std::move(operation), std::move(url), std::move(request));
}

QCoro::Task<HttpResponse> ApiService::sendAuthorisedTo(QString operation, QString url, AuthorisedRequest request) const
{
    // Thrown inside the coroutine, so it surfaces when the caller awaits the task, before any
    // token is read or anything is sent.
    if (!_tokens)
        throw std::logic_error("an authorised request from a service that does not send the sign-in");
    const AuthToken token = co_await _tokens->getAuthToken();
    // The body carries scanned codes and ids from earlier answers.
    if (request.bodyLine)
        log(operation + QStringLiteral("(): Body: ") + logValue(*request.bodyLine, maxLoggedRequestChars));
    HttpHeaders headers = bearerHeaders(token.accessToken, request.contentType);
    // withText attaches the body and its charset; without a text, the content type goes out
    // exactly as given and there is no body.
    HttpRequest sent = request.text ? HttpRequest::withText(request.method, std::move(url), std::move(headers), *request.text)
                                    : HttpRequest{request.method, std::move(url), std::move(headers), std::nullopt};
    sent.purpose = request.purpose;
    co_return co_await send(std::move(operation), std::move(sent));
}
