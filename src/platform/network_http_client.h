#pragma once

#include "http_client.h"

#include <QNetworkAccessManager>
#include <chrono>

// The desktop client: one QNetworkAccessManager for the whole process, so connections and TLS
// sessions are reused between requests (each saved handshake is time saved at the door).
// No cookie is ever stored or sent. Every request has a transfer time-out: a server that stops
// answering becomes a NetworkException instead of a screen that waits forever.
class NetworkHttpClient : public HttpClient
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{30000};

    explicit NetworkHttpClient(std::chrono::milliseconds timeout = defaultTimeout);
    ~NetworkHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    QNetworkAccessManager _manager;
    std::chrono::milliseconds _timeout;
};
