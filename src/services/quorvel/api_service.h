#pragma once

#include "platform/http_client.h"
#include "services/local/logging_service.h"
#include "services/quorvel/document_person.h"

#include <optional>

class AuthTokenService;
class DomainService;

// The common ground of every service that sends requests to the server: the address is the
// selected base address followed by the relative path, read anew for every request; headers
// name "Content-Type" and a lower-case "authorization"; each request is logged as
// "<operation>(): Req: <address>" before it is sent; the whole answer goes back to the caller.
class ApiService : protected Loggable
{
public:
    // "Content-Type" as given and "authorization": "Bearer " + token ("Bearer " alone without one).
    static HttpHeaders bearerHeaders(const QString &accessToken, const QByteArray &contentType = "application/json");

protected:
    // Whether the service sends the stored sign-in. Only a service that does looks up the token
    // store: that store needs the translations when it is created, and the translations are
    // fetched by an API service of their own.
    enum class SignIn { NotSent, Sent };

    explicit ApiService(QString tag, SignIn signIn = SignIn::NotSent);

    // Base address + path (no leading "/"); identifiers and queries are appended as they are.
    QCoro::Task<QString> serverAddress(QString path) const;
    QCoro::Task<HttpResponse> send(QString operation, HttpRequest request) const;

    // What an authorised request carries besides its address.
    struct AuthorisedRequest
    {
        QByteArray method = "GET";
        QByteArray contentType = "application/json";
        // Sent as UTF-8, with "; charset=utf-8" added to the Content-Type; none for a bare GET.
        std::optional<QString> text;
        // Logged as "<operation>(): Body: " + this once the token is read, just before the
        // request line; the caller decides what of the body may be logged.
        std::optional<QString> bodyLine;
        // Sets the answer's cap; a record's unless the request says otherwise.
        AnswerPurpose purpose = AnswerPurpose::record;

        // A GET without a body.
        static AuthorisedRequest get(QByteArray contentType = "application/json");
        // A JSON text with the given method.
        static AuthorisedRequest json(QByteArray method, QString text, std::optional<QString> bodyLine = std::nullopt);
    };
    // Every request made in the signed-in user's name: the address (base address + path), then
    // the stored token, both read anew, then the request with bearerHeaders(), through send().
    // Failures of any step reach the caller; nothing is sent after a failed step. Only for a
    // service constructed with SignIn::Sent (a program error otherwise).
    QCoro::Task<HttpResponse> sendAuthorised(QString operation, QString path, AuthorisedRequest request) const;
    // The same for a whole address the server handed out (a document's): only the token is read.
    QCoro::Task<HttpResponse> sendAuthorisedTo(QString operation, QString url, AuthorisedRequest request) const;

    // The address of a document the server renders for a guest's party: base address + before +
    // the visitor id as one path segment + after, then "?type=main" for the main guest,
    // "?type=escort&escort=<n>" for an escort, no query for the whole party.
    QCoro::Task<QString> partyDocumentAddress(QString before, QString visitorId, QString after, DocumentPerson person) const;

private:
    DomainService &_domains;
    HttpClient &_http;
    // Null unless constructed with SignIn::Sent.
    AuthTokenService *_tokens;
};

// A path segment for an identifier: characters that would change the path or add a query are
// percent-encoded; ordinary ids pass unchanged.
QString pathSegment(const QString &identifier);
