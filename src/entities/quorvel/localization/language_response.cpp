#include "language_response.h"

#include "entities/quorvel/record_checks.h"

#include <QStringList>

using namespace RecordChecks;

LanguageResponse LanguageResponse::fromJson(const Json &json)
{
    static constexpr const char *R = "LanguageResponse";
    requireObject(json, R);
    optText(json, R, "id");
    optInt(json, R, "created");
    optInt(json, R, "lastModified");
    optText(json, R, "code");
    optInt(json, R, "sortOder");
    return LanguageResponse{optText(json, R, "languageCode")};
}

QString AppLocale::toString() const
{
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty())
        parts << scriptCode;
    if (!countryCode.isEmpty())
        parts << countryCode;
    return parts.join(QLatin1Char('_'));
}
