#pragma once

#include "base/codecs.h"

#include <QString>
#include <optional>

// One language the server offers.
struct LanguageResponse
{
    std::optional<QString> languageCode;

    static LanguageResponse fromJson(const Json &json);
};

// A locale as the station uses it: language, script and country codes, empty when not given.
struct AppLocale
{
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    bool operator==(const AppLocale &) const = default;
    // "de", or "de_DE" with a country.
    QString toString() const;
};
