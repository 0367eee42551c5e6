#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// Strict UTF-8: a malformed byte sequence throws FormatException instead of becoming U+FFFD,
// so a damaged answer is a failure and not a guest name full of replacement characters.
QString decodeUtf8Strict(const QByteArray &bytes);

// Parses JSON text; throws FormatException with the parser's reason. Keeps key order and keeps
// integers apart from decimals ("10" vs "10.0").
Json parseJson(const QString &text);

// Both steps at once, as every caller of the server does with a body.
Json decodeJsonBody(const QByteArray &bytes);

QString jsonToText(const Json &value);
