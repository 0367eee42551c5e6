#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QTimeZone>
#include <QString>
#include <QStringList>

class Database;

// The check-in station's translation tables. Tables are compiled in; the database
// remembers each table's content hash, so "Last-Modified" and the version number move
// only when the text of a table really changes.
class Translations
{
public:
    struct Table
    {
        QByteArray json;
        QDateTime lastModified; // whole seconds, UTC
        int version = 0;
    };

    // Loads the compiled-in tables and brings their versions up to date.
    void load(Database &db);

    // Language codes offered to clients, in the order of the language list.
    static QStringList offeredLanguages();
    // The table served for a language code: its own, or the one it falls back to.
    // Null for a code that is not offered.
    const Table *tableFor(const QString &languageCode) const;
    // Every dotted key of a table (for consistency checks).
    static QStringList keysOf(const QByteArray &json);

private:
    QMap<QString, Table> m_tables; // by own table code: de, en, fr
};
