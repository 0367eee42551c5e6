// Translation tables of the check-in station, readable without sign-in.
#include "guest_server.h"

#include <QLocale>

namespace {

// The C locale keeps day and month names in English whatever the system's language, as the HTTP
// date format needs.
QByteArray httpDate(const QDateTime &utc)
{
    return QLocale::c().toString(utc.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

} // namespace

HttpResponse GuestServer::languages(const HttpRequest &)
{
    Json list = Json::array();
    int order = 0;
    for (const QString &code : Translations::offeredLanguages()) {
        const Translations::Table *table = m_translations.tableFor(code);
        // An offered language whose table did not load reports 0 for both times.
        const qint64 modified = table ? table->lastModified.toMSecsSinceEpoch() : 0;
        Json item;
        item["id"] = toStd(QStringLiteral("lang-") + code);
        item["created"] = modified;
        item["lastModified"] = modified;
        item["code"] = toStd(code);
        item["languageCode"] = toStd(code);
        // The position in offeredLanguages, counted from 0.
        item["sortOder"] = order++;
        list.push_back(item);
    }
    return HttpResponse::json(list);
}

HttpResponse GuestServer::translationTable(const HttpRequest &request)
{
    const QString part = request.query.queryItemValue(QStringLiteral("part"));
    const QString language = request.query.queryItemValue(QStringLiteral("language"));
    // Only the "checkinApp" part is served; any other part, or none, gets 404.
    if (part != QLatin1String("checkinApp")) {
        Json body;
        body["error"] = "not_found";
        body["error_description"] = "Unknown translation part";
        return HttpResponse::json(body, 404);
    }
    // Null both for a code that is not offered and for an offered code whose table did not load.
    const Translations::Table *table = m_translations.tableFor(language);
    if (!table) {
        Json body;
        body["error"] = "not_found";
        body["error_description"] = "Unknown language";
        return HttpResponse::json(body, 404);
    }
    HttpResponse r;
    r.contentType = "application/json; charset=utf-8";
    // The version and time go out even without a body.
    r.headers.append({"Last-Modified", httpDate(table->lastModified)});
    r.headers.append({"hmtranslationversion", QByteArray::number(table->version)});
    // With onlyHeaders=true a client can compare the version without downloading the table; any
    // other value, or none, includes the body.
    if (request.query.queryItemValue(QStringLiteral("onlyHeaders")) != QLatin1String("true"))
        r.body = table->json;
    return r;
}
