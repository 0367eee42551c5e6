#pragma once

#include "platform/network_http_client.h"

// The real HTTPS client that also keeps every answer, so a test can compare what the server
// sent with what came out at the other end (a printer, a cache).
class RecordingHttpClient : public NetworkHttpClient
{
public:
    using NetworkHttpClient::NetworkHttpClient;

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        const QString url = request.url;
        HttpResponse response = co_await NetworkHttpClient::send(std::move(request));
        answers.append({url, response});
        co_return response;
    }

    QList<std::pair<QString, HttpResponse>> answers;
};
