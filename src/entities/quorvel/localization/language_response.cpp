/*
 * Reads one server language entry, type-checking its fields and keeping only languageCode, and
 * renders an AppLocale as its codes joined by underscores.
 */
#include "language_response.h"

#include "entities/quorvel/json_fields.h"

#include <QStringList>

LanguageResponse LanguageResponse::fromJson(const Json &json)
{
    const JsonFields f(json, "LanguageResponse");
    f.text("id");
    f.integer("created");
    f.integer("lastModified");
    f.text("code");
    f.integer("sortOder");
    return LanguageResponse{f.text("languageCode")};
}

QString AppLocale::toString() const
{
    // The language code always leads, even when empty; "de", "Latn" and "DE" give "de_Latn_DE".
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty())
        parts << scriptCode;
    if (!countryCode.isEmpty())
        parts << countryCode;
    return parts.join(QLatin1Char('_'));
}
