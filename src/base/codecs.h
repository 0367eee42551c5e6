#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// Strict UTF-8: a malformed byte sequence throws FormatException instead of becoming U+FFFD,
// so a damaged answer is a failure and not a guest name full of replacement characters.
QString decodeUtf8Strict(const QByteArray &bytes);

// Deeper than any record the server sends. Copying, printing and comparing a Json tree recurse
// once per level, so a hostile answer nested thousands deep would overflow the stack later.
inline constexpr int maxJsonDepth = 64;

// Parses JSON text; throws FormatException with the parser's reason, also for nesting deeper than
// maxJsonDepth, for numbers beyond a double ("1e400") and for a NUL character anywhere. Keeps key
// order and keeps integers apart from decimals ("10" vs "10.0").
Json parseJson(const QString &text);

// Both steps at once, as every caller of the server does with a body.
Json decodeJsonBody(const QByteArray &bytes);

QString jsonToText(const Json &value);
