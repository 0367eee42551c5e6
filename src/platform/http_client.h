#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <optional>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What an answer is for. Each purpose caps the answer at its largest honest size with room to
// spare (answerCap()), so an oversized answer is refused before it is read whole. A request that
// names no purpose gets the small cap of a record: a new endpoint is safe by default.
enum class AnswerPurpose {
    // A guest lookup, a check-in, the events, accounts and token answers, the translation table.
    record,
    // A whole event's guests at once.
    guestSearch,
    // A name tag PDF, one label per person of a party.
    labelPdf,
    // An invitation ticket PDF, one page or more per person of a party.
    ticketPdf,
};

// The largest answer, in bytes, accepted for the purpose.
qint64 answerCap(AnswerPurpose purpose);

struct HttpRequest
{
    QByteArray method = "GET";
    QString url;
    // Sent in this order and with the names' case as given ("authorization" stays lower case).
    HttpHeaders headers;
    std::optional<QByteArray> body;
    // Sets the answer's cap.
    AnswerPurpose purpose = AnswerPurpose::record;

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
// refused certificate, no answer in time, an answer over its purpose's cap) throw NetworkException.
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
