/*
 * Hashes and checks secrets with salted PBKDF2-SHA256, and makes random tokens, ids and token
 * digests from the system's secure generator. hashSecret writes a self-describing string
 * "pbkdf2-sha256$iterations$salt$key" with the salt and key in base64. verifySecret splits that
 * string, derives the key again with the stored salt and iteration count, and compares it with
 * constantTimeEquals.
 */
#include "secrets.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUuid>

namespace Secrets {

namespace {
constexpr int kKeyLength = 32;

QByteArray randomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    // fillRange counts 32-bit words, so n/4 words fill all n bytes only when n is a multiple of 4,
    // as the 16 and 32 used here are.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), n / 4);
    return bytes;
}
} // namespace

QByteArray hashSecret(const QString &secret, int iterations)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, secret.toUtf8(), salt, iterations, kKeyLength);
    return "pbkdf2-sha256$" + QByteArray::number(iterations) + '$' + salt.toBase64() + '$'
        + key.toBase64();
}

bool verifySecret(const QString &secret, const QByteArray &stored)
{
    const QList<QByteArray> parts = stored.split('$');
    // A malformed string or another scheme is simply a failed check.
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2]);
    const QByteArray expected = QByteArray::fromBase64(parts[3]);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, secret.toUtf8(), salt, iterations, expected.size());
    return constantTimeEquals(key, expected);
}

QByteArray newToken()
{
    return randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString newId()
{
    QByteArray bytes = randomBytes(16);
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

QByteArray digest(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are ORed together with no early exit, so the loop's time depends only on the
    // length, not on where the bytes differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace Secrets
