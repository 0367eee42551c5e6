#pragma once

#include <QByteArray>
#include <QString>

// Passwords and one-time codes are kept only as salted PBKDF2 hashes; tokens only as
// SHA-256 digests, so a copy of the database lets nobody sign in.
namespace Secrets {

QByteArray hashSecret(const QString &secret);
bool verifySecret(const QString &secret, const QByteArray &stored);

// A fresh random token, URL-safe, 256 bits.
QByteArray newToken();
QByteArray digest(const QByteArray &token);

bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace Secrets
