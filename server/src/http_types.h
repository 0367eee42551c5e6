#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

using Json = nlohmann::ordered_json;

struct HttpRequest
{
    QByteArray method;       // upper case, e.g. "GET"
    QString path;            // decoded path without the leading slash
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse json(const Json &value, int status = 200);
    static HttpResponse pdf(const QByteArray &bytes, const QString &fileName);
    static HttpResponse html(const QString &page, int status = 200);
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
