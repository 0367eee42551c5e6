#pragma once

#include "platform/http_client.h"
#include "services/local/logging_service.h"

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

private:
    DomainService &_domains;
    HttpClient &_http;
};
