#pragma once

#include "http_client.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <chrono>

// The desktop client: one QNetworkAccessManager for the whole process, so connections and TLS
// sessions are reused between requests (each saved handshake is time saved at the door).
// No cookie is ever stored or sent.
//
// Nothing waits for ever and nothing grows without bound:
// - silence: no byte for `timeout` ends the request;
// - deadline: a request (with its redirects) that has not completed within `deadline` ends, so a
//   server trickling one byte at a time cannot hold a scan;
// - size: an answer larger than its purpose's cap (answerCap()) is aborted as soon as its declared
//   length or the bytes received pass the cap, without reading the rest.
// Each ends in a NetworkException.
//
// Redirects are followed here, not by Qt, up to `maxRedirects`: to the same origin with every
// header; to another host or port without the authorization header (the token is for our server
// only); never from https to anything else. 303 turns the request into a GET without body; the
// other codes (301, 302, 307, 308) repeat it as it is.
class NetworkHttpClient : public HttpClient
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{30000};
    static constexpr std::chrono::milliseconds defaultDeadline{60000};
    static constexpr int maxRedirects = 5;

    explicit NetworkHttpClient(std::chrono::milliseconds timeout = defaultTimeout,
                               std::chrono::milliseconds deadline = defaultDeadline);
    ~NetworkHttpClient() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void cancelAll() override;

private:
    QCoro::Task<HttpResponse> sendOnce(const HttpRequest &request, QDeadlineTimer deadline);

    QNetworkAccessManager _manager;
    std::chrono::milliseconds _timeout;
    std::chrono::milliseconds _deadline;
    bool _cancelling = false;
};
