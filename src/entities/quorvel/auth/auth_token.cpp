/*
 * Turns the body of a token answer into an AuthToken. The body is decoded with the parser's
 * message replaced, both token texts are required, expires_in is optional, and the expiry date is
 * derived from the issue time.
 */
#include "auth_token.h"

#include "base/exceptions.h"

namespace {
QString requiredTokenText(const Json &answer, const char *key)
{
    auto it = answer.find(key);
    // The iterator is checked before it is dereferenced. When the key is absent the message says
    // "nothing" instead of a type name, and the token text itself never enters the message.
    if (it == answer.end() || !it->is_string())
        throw TypeError(QStringLiteral("token answer: %1: expected text, got %2")
                            .arg(QLatin1String(key), QLatin1String(it == answer.end() ? "nothing" : it->type_name())));
    return QString::fromStdString(it->get<std::string>());
}
} // namespace

Json AuthToken::decodeTokenAnswer(const QByteArray &body)
{
    try {
        return decodeJsonBody(body);
    } catch (const FormatException &) {
        throw FormatException(QStringLiteral("token answer is not valid JSON (%1 bytes)").arg(body.size()));
    }
}

AuthToken AuthToken::fromTokenAnswer(const QByteArray &body, const QDateTime &issued)
{
    const Json answer = decodeTokenAnswer(body);
    if (!answer.is_object())
        throw TypeError(QStringLiteral("token answer: expected an object, got %1").arg(QLatin1String(answer.type_name())));
    AuthToken token;
    token.accessToken = requiredTokenText(answer, "access_token");
    token.refreshToken = requiredTokenText(answer, "refresh_token");
    auto expires = answer.find("expires_in");
    // If expires_in is absent or null, expiresIn stays at -1, so the expiry becomes the issue time
    // minus one second. A present non-integer value, such as 3600.0 or "3600", throws.
    if (expires != answer.end() && !expires->is_null()) {
        if (!expires->is_number_integer())
            throw TypeError(QStringLiteral("token answer: expires_in: expected integer, got %1").arg(QLatin1String(expires->type_name())));
        token.expiresIn = expires->get<qint64>();
    }
    // For example, a token issued at 12:00:00 with expires_in 3600 gets an expirationDate of
    // 13:00:00.
    token.expirationDate = issued.addSecs(token.expiresIn);
    // Hundreds of millions of years either way: no date holds it, so it could not be stored.
    if (!token.expirationDate.isValid())
        throw TypeError(QStringLiteral("token answer: expires_in: %1 seconds is out of range").arg(token.expiresIn));
    return token;
}
