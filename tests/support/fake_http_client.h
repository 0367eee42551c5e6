#pragma once

#include "base/exceptions.h"
#include "platform/http_client.h"

#include <QHash>
#include <QList>
#include <functional>

// An in-process HTTP client for service tests that need no real connection: answers scripted by
// method and full address (queued, the last one repeating), every request recorded.
// failWith() makes the next requests throw NetworkException, as an unreachable server does.
class FakeHttpClient : public HttpClient
{
public:
    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        requests.append(request);
        if (!_failure.isEmpty())
            throw NetworkException(_failure);
        const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url;
        auto it = _routes.find(key);
        if (it == _routes.end() || it->isEmpty())
            co_return HttpResponse{404, {{"content-type", "application/json"}}, R"({"error":"not scripted"})"};
        co_return it->size() > 1 ? it->takeFirst() : it->first();
    }

    void on(const QByteArray &method, const QString &url, HttpResponse response)
    {
        _routes[QString::fromLatin1(method) + QLatin1Char(' ') + url].append(std::move(response));
    }
    void failWith(const QString &reason) { _failure = reason; }

    QList<HttpRequest> requests;

private:
    QHash<QString, QList<HttpResponse>> _routes;
    QString _failure;
};
