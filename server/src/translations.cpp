/*
 * Keeps the station's compiled-in translation tables and gives each one a version and a
 * last-modified time that survive restarts in the database. load reads each table from the
 * resources, hashes its bytes with SHA-256 and compares the hash with the stored one. An equal
 * hash keeps the stored version and time; otherwise the version goes up by one (or starts at 1),
 * the time becomes now, and both are written back with an upsert. tableFor maps each offered code
 * onto one of these tables, and keysOf flattens a table's keys for comparison.
 */
#include "translations.h"

#include "database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {
// Only these codes have tables of their own; every other offered code is mapped onto one of them
// in tableFor.
const char *const kOwnTables[] = {"de", "en", "fr"};

// Nested objects extend the prefix, so {"a":{"b":1}} gives "a.b"; arrays and plain values end a
// path.
void collectKeys(const QJsonObject &object, const QString &prefix, QStringList *out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().isObject())
            collectKeys(it.value().toObject(), key, out);
        else
            out->append(key);
    }
}
} // namespace

void Translations::load(Database &db)
{
    // One timestamp for every table that changes during this load.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const char *code : kOwnTables) {
        QFile f(QStringLiteral(":/translations/%1.json").arg(QLatin1String(code)));
        // A table absent from the resources is skipped, and tableFor then returns null for it.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        Table table;
        table.json = f.readAll();
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(table.json, QCryptographicHash::Sha256).toHex());

        const QVariantList q = db.firstRow(QStringLiteral("SELECT content_hash, version, last_modified FROM translations"
                                                          " WHERE language = ?"),
                                           {QString::fromLatin1(code)});
        // Same hash: nothing is written, so the version and time stay as they were.
        if (!q.isEmpty() && q.value(0).toString() == hash) {
            table.version = q.value(1).toInt();
            table.lastModified = QDateTime::fromSecsSinceEpoch(q.value(2).toLongLong(), Qt::UTC);
        } else {
            // Changed text on a known row raises the stored version by one (3 becomes 4); a
            // language seen for the first time starts at 1.
            const int version = !q.isEmpty() ? q.value(1).toInt() + 1 : 1;
            db.run(QStringLiteral("INSERT INTO translations(language, content_hash, version, last_modified)"
                                  " VALUES(?, ?, ?, ?) ON CONFLICT(language) DO UPDATE SET"
                                  " content_hash = excluded.content_hash, version = excluded.version,"
                                  " last_modified = excluded.last_modified"),
                   {QString::fromLatin1(code), hash, version, now});
            table.version = version;
            table.lastModified = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
        }
        m_tables.insert(QString::fromLatin1(code), table);
    }
}

QStringList Translations::offeredLanguages()
{
    return {QStringLiteral("de"), QStringLiteral("de-DE-x-lvariant-DU"), QStringLiteral("en"),
            QStringLiteral("fr"), QStringLiteral("nl")};
}

const Translations::Table *Translations::tableFor(const QString &languageCode) const
{
    // A code outside the offered list gets null even when a table of that name exists.
    if (!offeredLanguages().contains(languageCode))
        return nullptr;
    QString own = languageCode;
    // The informal German variant reads the German table; Dutch has no table of its own
    // yet and gets English, as the guest-facing pages do.
    if (languageCode == QLatin1String("de-DE-x-lvariant-DU"))
        own = QStringLiteral("de");
    else if (languageCode == QLatin1String("nl"))
        own = QStringLiteral("en");
    auto it = m_tables.constFind(own);
    return it == m_tables.constEnd() ? nullptr : &*it;
}

QStringList Translations::keysOf(const QByteArray &json)
{
    QStringList keys;
    // JSON that does not parse to an object gives an empty object, and so no keys.
    collectKeys(QJsonDocument::fromJson(json).object(), QString(), &keys);
    // Sorted, so the key lists of two tables can be compared directly.
    keys.sort();
    return keys;
}
