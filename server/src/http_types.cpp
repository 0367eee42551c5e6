#include "http_types.h"

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResponse HttpResponse::json(const Json &value, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = QByteArray::fromStdString(value.dump());
    return r;
}

HttpResponse HttpResponse::pdf(const QByteArray &bytes, const QString &fileName)
{
    HttpResponse r;
    r.contentType = "application/pdf";
    r.body = bytes;
    r.headers.append({"Content-Disposition", "inline; filename=\"" + fileName.toUtf8() + "\""});
    return r;
}

HttpResponse HttpResponse::html(const QString &page, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = page.toUtf8();
    return r;
}

HttpError apiError(int status, const char *error, const char *errorType, const QString &errorMessage)
{
    Json body;
    body["error"] = error;
    body["errorType"] = errorType;
    body["errorMessage"] = toStd(errorMessage);
    body["status"] = status;
    return HttpError(status, body);
}

HttpError badRequest(const QString &description)
{
    // The message is a translation key the station can show; the details are for people
    // reading the answer.
    HttpError e = apiError(400, "bad_request", "BAD_REQUEST", QStringLiteral("SCANNER.ERROR.400"));
    e.body["error_description"] = toStd(description);
    return e;
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString optText(const Json &object, const char *key, const QString &fallback)
{
    const Json *v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw badRequest(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return fromStd(v->get<std::string>());
}

bool optFlag(const Json &object, const char *key, bool fallback)
{
    const Json *v = member(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        throw badRequest(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v->get<bool>();
}

std::optional<qint64> optInteger(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        throw badRequest(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    return v->get<qint64>();
}

Json parseJsonObject(const QByteArray &body)
{
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        throw badRequest(QStringLiteral("The body is not valid JSON"));
    if (!parsed.is_object())
        throw badRequest(QStringLiteral("The body must be a JSON object"));
    return parsed;
}

QString fromStd(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string toStd(const QString &s)
{
    return s.toStdString();
}

Json textOrNull(const QString &s)
{
    if (s.isNull())
        return nullptr;
    return toStd(s);
}
