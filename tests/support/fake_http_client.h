#pragma once

#include "base/exceptions.h"
#include "platform/http_client.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>
#include <qcoro/qcorosignal.h>

// What a held request waits for: its answer, or (answered false) its end without one.
class HeldAnswerGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released(bool answered);
};

// An in-process HTTP client for service tests that need no real connection: answers scripted by
// method and full address (queued, the last one repeating), every request recorded.
// failWith() makes the next requests throw NetworkException, as an unreachable server does.
// holdNext() makes the next request wait for its (already chosen) answer until releaseHeld(), so a
// test can have answers arrive in another order than their requests left.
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
        HttpResponse response = it == _routes.end() || it->isEmpty()
                                    ? HttpResponse{404, {{"content-type", "application/json"}}, R"({"error":"not scripted"})"}
                                    : (it->size() > 1 ? it->takeFirst() : it->first());
        if (_holdNext) {
            _holdNext = false;
            auto *gate = new HeldAnswerGate;
            _held.append(gate);
            const bool answered = co_await qCoro(gate, &HeldAnswerGate::released);
            gate->deleteLater();
            if (!answered)
                throw NetworkException(QStringLiteral("Cancelled, uri=") + request.url);
        }
        co_return response;
    }
    // Held requests end without their answers.
    void cancelAll() override
    {
        const QList<QPointer<HeldAnswerGate>> held = std::exchange(_held, {});
        for (const QPointer<HeldAnswerGate> &gate : held)
            if (gate)
                Q_EMIT gate->released(false);
    }

    void holdNext() { _holdNext = true; }
    // Lets the oldest held request have its answer; false when none is held.
    bool releaseHeld()
    {
        while (!_held.isEmpty()) {
            QPointer<HeldAnswerGate> gate = _held.takeFirst();
            if (gate) {
                Q_EMIT gate->released(true);
                return true;
            }
        }
        return false;
    }
    qsizetype heldCount() const { return _held.size(); }

    void on(const QByteArray &method, const QString &url, HttpResponse response)
    {
        _routes[QString::fromLatin1(method) + QLatin1Char(' ') + url].append(std::move(response));
    }
    void failWith(const QString &reason) { _failure = reason; }

    QList<HttpRequest> requests;

private:
    QHash<QString, QList<HttpResponse>> _routes;
    QString _failure;
    bool _holdNext = false;
    QList<QPointer<HeldAnswerGate>> _held;
};
