#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

struct HttpRequest
{
    QByteArray method;       // upper case, e.g. "GET"
    QString path;            // decoded path without the leading slash
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;       // the client's address; null when driven without a socket

    QByteArray header(const QByteArray &name) const; // case-insensitive
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse json(const Json &value, int status = 200);
    // JSON text already written (JsonWriter).
    static HttpResponse jsonText(const std::string &text, int status = 200);
    static HttpResponse pdf(const QByteArray &bytes, const QString &fileName);
    static HttpResponse html(const QString &page, int status = 200);

    // The answer as it goes over the wire; with close it tells the client the connection ends.
    QByteArray toBytes(bool close) const;
};

// Thrown by request handlers; turned into a JSON answer with that status.
struct HttpError : std::runtime_error
{
    HttpError(int status, Json body)
        : std::runtime_error("http error"), status(status), body(std::move(body)) { }
    int status;
    Json body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A 4xx answer in the shape the check-in endpoints use for refusals.
HttpError apiError(int status, const char *error, const char *errorType, const QString &errorMessage);
// Answer to a malformed request body or parameter.
HttpError badRequest(const QString &description);

// Typed access to a parsed JSON request body. A present value of the wrong type is a
// bad request; absent and null both give the fallback.
const Json *member(const Json &object, const char *key);
QString optText(const Json &object, const char *key, const QString &fallback = {});
bool optFlag(const Json &object, const char *key, bool fallback = false);
std::optional<qint64> optInteger(const Json &object, const char *key);

// Parses a JSON body that must be an object; anything else is a bad request.
Json parseJsonObject(const QByteArray &body);

QString fromStd(const std::string &s);
std::string toStd(const QString &s);
Json textOrNull(const QString &s);
// "2026-11-06T16:36:08.091Z": a UTC time with milliseconds, as QDateTime writes it in ISO form.
std::string isoDateUtc(qint64 msSinceEpoch);

// Writes JSON text straight into one buffer, byte for byte as Json::dump() would write the
// same values: no blanks, UTF-8 kept as it is, the same escapes. For answers with tens of
// thousands of records, where building a Json tree first and dumping it costs more than the
// rest of the request together.
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value; only inside an object.
    JsonWriter &key(std::string_view name);

    void value(const QString &text);
    void value(std::string_view text);
    void value(const char *text) { value(std::string_view(text)); }
    void value(qint64 number);
    void value(int number) { value(qint64(number)); }
    void value(bool flag);
    // Written as Json writes a decimal: 10.0, not 10.
    void value(double number);
    void null();
    void nullOr(const std::optional<qint64> &number);
    // The empty text as null, as the records write optional texts.
    void textOrNullIfEmpty(const QString &text);

    std::string take() { return std::move(m_out); }

private:
    void separate();
    void string(std::string_view text);

    std::string m_out;
    // Whether the innermost open object or array holds no member yet. Closing one makes its
    // parent non-empty, so no stack is needed.
    bool m_first = true;
    bool m_afterKey = false;
};
