#pragma once

#include "platform/http_client.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <functional>
#include <optional>

// One request as it arrived on the wire.
struct RecordedRequest
{
    QByteArray method;
    // The request target without the leading "/", query included ("auth/accounts?x=1").
    QString target;
    // Names exactly as sent (case kept), values with leading blanks removed only.
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    // True when a header of exactly this (case-sensitive) name was sent.
    bool hasHeaderNamed(const QByteArray &exactName) const;
};

struct FakeResponse
{
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // Never answer: for time-out tests.
    bool hang = false;
    // Send the body one byte per interval instead of at once: a server that never goes quite
    // silent.
    int trickleMs = 0;
    // Chunked transfer encoding instead of Content-Length: the size is known only as it arrives.
    bool chunked = false;
    // Declared in place of the body's own size (not with `chunked`).
    std::optional<qint64> declaredLength;
    // The answer never ends: after the body, no last chunk and no more bytes, however many
    // were declared. What the client does must follow from what it has already.
    bool unfinished = false;

    static FakeResponse json(int status, const QByteArray &body);
};

// An HTTPS server on 127.0.0.1 for tests: scripted answers per method and target, every request
// recorded. It speaks HTTP/1.1 with keep-alive, so the client's connection reuse is exercised.
// Its certificate is signed by the test CA (caPath()), which a test must trust explicitly.
class FakeServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    static QString caPath();
    bool start();
    quint16 port() const;
    QString baseUrl() const; // "https://127.0.0.1:PORT/"

    // Answers method + target with the response; several calls for one route queue answers, the
    // last one repeating.
    void on(const QByteArray &method, const QString &target, FakeResponse response);
    // Fallback for anything not scripted (default: 404 with a JSON error).
    void onOther(std::function<FakeResponse(const RecordedRequest &)> handler);

    const QList<RecordedRequest> &requests() const { return _requests; }
    RecordedRequest lastRequest() const { return _requests.isEmpty() ? RecordedRequest{} : _requests.last(); }
    int connectionCount() const { return _connections; }
    void clear();

private:
    void serve(QSslSocket *socket);
    static void trickle(QSslSocket *socket, const QByteArray &body, int intervalMs);
    FakeResponse answer(const RecordedRequest &request);

    QSslServer _server;
    QHash<QString, QList<FakeResponse>> _routes;
    std::function<FakeResponse(const RecordedRequest &)> _other;
    QList<RecordedRequest> _requests;
    int _connections = 0;
};
