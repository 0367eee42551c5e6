#pragma once

#include "config/style_config.h"
#include "entities/quorvel/guest/guest.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// One row of the guest search list, decided here from the guest so GuestSearchListItem only lays
// it out. Built when a row is shown; the list keeps the guests, not the rows.
struct GuestSearchRow
{
    Q_GADGET
    QML_VALUE_TYPE(guestSearchRow)
    Q_PROPERTY(QString visitorId MEMBER visitorId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString counts MEMBER counts CONSTANT)
    Q_PROPERTY(bool vip MEMBER vip CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor titleColor MEMBER titleColor CONSTANT)
    Q_PROPERTY(QColor subtitleColor MEMBER subtitleColor CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor crownColor MEMBER crownColor CONSTANT)
    Q_PROPERTY(QColor arrowColor MEMBER arrowColor CONSTANT)
public:
    // The translated texts a row uses, looked up once per list rather than once per row.
    struct Texts
    {
        QString guestWithoutName;
        QString noStatus;
        QString visitorCount;
        QString checkInCount;

        static Texts from(const std::function<QString(const QString &)> &translate);
        bool operator==(const Texts &) const = default;
    };
    struct Context
    {
        StyleConfig palette;
        Texts texts;
        StyleExtras extras = StyleExtrasStandard();
        bool operator==(const Context &) const = default;
    };

    // First and last name (either may be missing), else the e-mail address, else the company,
    // else the "without name" text; also without any account data.
    static QString displayName(const Guest &guest, const QString &withoutName);
    // What the list is sorted by: first and last name, else the e-mail address even when it is
    // empty; the "without name" text when there is no address (the company plays no part).
    static QString sortText(const Guest &guest, const QString &withoutName);
    // Ascending by sort text, comparing UTF-16 code units ("Zoe" before "anna"); guests with the
    // same text keep the server's order. Each sort text is worked out once, not per comparison.
    static void sortBySortText(QList<Guest> &guests, const QString &withoutName);

    // The row at this position (the first row is position 0).
    static GuestSearchRow build(const Guest &guest, int position, const Context &context);

    QString visitorId;
    QString title;
    // The guest's status as the server sent it, or the "no status" text.
    QString status;
    // "/ <persons>: n / <checked in>: n"; a count the server left out shows as "–".
    QString counts;
    bool vip = false;
    // Even positions take the list item colour, odd ones the page background.
    QColor background;
    QColor titleColor;
    QColor subtitleColor;
    QColor dividerColor;
    QColor crownColor;
    QColor arrowColor;

    bool operator==(const GuestSearchRow &) const = default;
};
Q_DECLARE_METATYPE(GuestSearchRow)
