#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// The attributes of a DNS-SD TXT record, read from its entries as Avahi hands them: one
// "key=value" byte string each. A printer announces its model there.
//
// Read as DNS-SD clients read them: keys compare without case (kept in lower case); an entry
// without '=' is a flag with no value; an entry with an empty key, or a key outside printable
// ASCII, is skipped; of a key given twice the first counts. Values are decoded as UTF-8 (bytes
// that are not become U+FFFD), control characters dropped and cut to `maxValueLength`, so a
// value can go to a log line or the screen as it is. At most `maxEntries` entries are read.
struct DnsSdTxt
{
    static constexpr int maxEntries = 64;
    static constexpr int maxKeyLength = 64;
    static constexpr int maxValueLength = 255;

    QMap<QString, QString> attributes;

    static DnsSdTxt parse(const QList<QByteArray> &entries);

    bool contains(const QString &key) const { return attributes.contains(key.toLower()); }
    QString value(const QString &key) const { return attributes.value(key.toLower()); }

    // The printer model the record names, as the printer wrote it: "product" without its
    // parentheses ("(QL-820NWB)"), else "usb_MDL", else "ty" ("Brother QL-820NWB"); empty when
    // it names none.
    QString printerModel() const;
};
