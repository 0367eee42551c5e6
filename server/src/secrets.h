#pragma once

#include <QByteArray>
#include <QString>

// Passwords and one-time codes are kept only as salted PBKDF2 hashes; tokens only as
// SHA-256 digests, so a copy of the database lets nobody sign in.
namespace Secrets {

// About 130 ms of one core per hash (and per check) with the default iterations.
QByteArray hashSecret(const QString &secret, int iterations = 60000);
bool verifySecret(const QString &secret, const QByteArray &stored);

// A fresh random token, URL-safe, 256 bits.
QByteArray newToken();
// A random UUID (version 4) from the system's secure generator: an identifier nobody can
// work out or guess.
QString newId();
QByteArray digest(const QByteArray &token);

bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace Secrets
