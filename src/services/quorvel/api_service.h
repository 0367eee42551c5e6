#pragma once

#include "platform/http_client.h"
#include "services/local/logging_service.h"
#include "services/quorvel/document_person.h"

class DomainService;

// The common ground of every service that sends requests to the server: the address is the
// selected base address followed by the relative path, read anew for every request; headers
// name "Content-Type" and a lower-case "authorization"; each request is logged as
// "<operation>(): Req: <address>" before it is sent; the whole answer goes back to the caller.
class ApiService : protected Loggable
{
protected:
    explicit ApiService(QString tag);

    // Base address + path (no leading "/"); identifiers and queries are appended as they are.
    QCoro::Task<QString> serverAddress(QString path) const;
    // "Content-Type" as given and "authorization": "Bearer " + token ("Bearer " alone without one).
    static HttpHeaders bearerHeaders(const QString &accessToken, const QByteArray &contentType = "application/json");
    QCoro::Task<HttpResponse> send(QString operation, HttpRequest request) const;

    // The address of a document the server renders for a guest's party: base address + before +
    // the visitor id as one path segment + after, then "?type=main" for the main guest,
    // "?type=escort&escort=<n>" for an escort, no query for the whole party.
    QCoro::Task<QString> partyDocumentAddress(QString before, QString visitorId, QString after, DocumentPerson person) const;

private:
    DomainService &_domains;
    HttpClient &_http;
};

// A path segment for an identifier: characters that would change the path or add a query are
// percent-encoded; ordinary ids pass unchanged.
QString pathSegment(const QString &identifier);
