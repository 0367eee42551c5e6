#pragma once

#include "base/codecs.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The sign-in's token as stored: empty texts and expiresIn -1 mean "none".
struct AuthToken
{
    QString accessToken;
    QString refreshToken;
    // Seconds the server announced at issue; -1 when unknown.
    qint64 expiresIn = -1;
    // Issue time + expiresIn; stored as milliseconds since 1970 UTC.
    QDateTime expirationDate = QDateTime::fromMSecsSinceEpoch(-1);

    // The body of a token answer as JSON. The parser's message quotes the text it stopped at,
    // which in a token answer may be a token: a FormatException here names only the size.
    static Json decodeTokenAnswer(const QByteArray &body);
    // The token a token answer ({"access_token", "refresh_token", "expires_in"}) grants, issued at
    // `issued`. FormatException as decodeTokenAnswer; TypeError when a token text is missing, a
    // member is of the wrong kind or the expiry is beyond any date.
    static AuthToken fromTokenAnswer(const QByteArray &body, const QDateTime &issued);
};
