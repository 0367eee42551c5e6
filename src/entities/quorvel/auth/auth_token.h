#pragma once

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
};
