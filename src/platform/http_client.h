#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <optional>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method = "GET";
    QString url;
    // Sent in this order and with the names' case as given ("authorization" stays lower case).
    HttpHeaders headers;
    std::optional<QByteArray> body;

    // A text body sent as UTF-8; "; charset=utf-8" is added to the given Content-Type unless it
    // names a charset already.
    static HttpRequest withText(QByteArray method, QString url, HttpHeaders headers, const QString &text);
    // Form fields in the given order, encoded as application/x-www-form-urlencoded (UTF-8).
    static HttpRequest withForm(QString url, HttpHeaders headers, const QList<std::pair<QString, QString>> &fields);

    QByteArray header(const QByteArray &name) const;
};

struct HttpResponse
{
    int statusCode = 0;
    // Names in lower case, as received order.
    HttpHeaders headers;
    QByteArray body;

    // First value of the header, case-insensitive name; empty when absent.
    QByteArray header(const QByteArray &name) const;
    // "{name: value, ...}" for trace lines.
    QString headersText() const;
};

// The HTTPS client every server request goes through. A request that reaches the server returns
// its response whatever the status; only transport failures (unreachable, broken connection,
// refused certificate, no answer in time) throw NetworkException.
class HttpClient
{
public:
    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    // Ends every request in flight at once with a NetworkException: when the station closes,
    // no task is left waiting for an answer that can no longer come.
    virtual void cancelAll() = 0;
};

QByteArray encodeFormFields(const QList<std::pair<QString, QString>> &fields);
