#pragma once

#include "config/style_config.h"
#include "entities/checkin/check_in_records.h"
#include "modules/scanner/scan_result_view.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// One line pair of a person's history: when and by whom the person came and went.
struct HistoryEntryView
{
    Q_GADGET
    QML_VALUE_TYPE(historyEntryView)
    Q_PROPERTY(QString checkinText MEMBER checkinText CONSTANT)
    Q_PROPERTY(bool hasCheckout MEMBER hasCheckout CONSTANT)
    Q_PROPERTY(QString checkoutText MEMBER checkoutText CONSTANT)
public:
    // What follows "Checkin: " and "Checkout: ".
    QString checkinText;
    bool hasCheckout = false;
    QString checkoutText;

    bool operator==(const HistoryEntryView &) const = default;
};
Q_DECLARE_METATYPE(HistoryEntryView)

// What the card of a party's person and the person's details sheet show, decided here from the
// guest list element so both only lay it out.
struct GuestPersonView
{
    Q_GADGET
    QML_VALUE_TYPE(guestPersonView)
    Q_PROPERTY(int index MEMBER index CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString companyLine MEMBER companyLine CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    Q_PROPERTY(int presenceCount MEMBER presenceCount CONSTANT)
    Q_PROPERTY(QVariantList tags READ tagsForView CONSTANT)
    Q_PROPERTY(bool moreTickets MEMBER moreTickets CONSTANT)
    Q_PROPERTY(QString sheetCompanyLine MEMBER sheetCompanyLine CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString facts MEMBER facts CONSTANT)
    Q_PROPERTY(bool seatShown MEMBER seatShown CONSTANT)
    Q_PROPERTY(QString seatTotal MEMBER seatTotal CONSTANT)
    Q_PROPERTY(QString seatInfo MEMBER seatInfo CONSTANT)
    Q_PROPERTY(QVariantList allTags READ allTagsForView CONSTANT)
    Q_PROPERTY(bool secondDivider MEMBER secondDivider CONSTANT)
    Q_PROPERTY(QVariantList history READ historyForView CONSTANT)
public:
    struct Context
    {
        StyleConfig palette;
        std::function<QString(const QString &)> translate;
        StyleExtras extras = StyleExtrasStandard();
    };

    static inline const QString unnamedGuest = QStringLiteral("Gast ohne Namen");
    static inline const QString unnamedEscort = QStringLiteral("Begleitperson ");
    // Local time of a presence entry.
    static inline const QString historyTimeFormat = QStringLiteral("dd-MM-yyyy - hh:mm");

    // `index` is the person's position in the party: 0 for the main guest, i for escort i - 1.
    static GuestPersonView build(const GuestListElement &person, int index, const Context &context);
    // The name, or "Gast ohne Namen" / "Begleitperson " and the escort's number.
    static QString displayName(const GuestListElement &person, int index);
    // "dd-MM-yyyy - hh:mm" in local time; the translated "EVENT.NO_DATE" for none.
    static QString historyTime(std::optional<qint64> millisecondsSinceEpoch, const Context &context);

    int index = 0;
    QString name;
    // The card's second line: company and position, ", " only between two; empty leaves a gap.
    QString companyLine;
    bool selected = false;
    int presenceCount = 0;
    // The card's ticket row: all tickets up to two, otherwise the first two and the "more" icon.
    QList<TicketTagView> tags;
    bool moreTickets = false;

    // The sheet's company line: both parts with their "Keine …" fallbacks; empty when neither.
    QString sheetCompanyLine;
    // The main guest's address; escorts never show one.
    QString email;
    // "<age> Jahre, <birthday> // <language>" with the "Kein …" fallbacks.
    QString facts;
    bool seatShown = false;
    QString seatTotal;
    QString seatInfo;
    QList<TicketTagView> allTags;
    // Below the tickets: only when there is a seat or a ticket above it.
    bool secondDivider = false;
    QList<HistoryEntryView> history;

    QVariantList tagsForView() const;
    QVariantList allTagsForView() const;
    QVariantList historyForView() const;
    bool operator==(const GuestPersonView &) const = default;
};
Q_DECLARE_METATYPE(GuestPersonView)

// One button of the details page's bottom row.
struct CheckinButtonView
{
    Q_GADGET
    QML_VALUE_TYPE(checkinButtonView)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(bool outlined MEMBER outlined CONSTANT)
    Q_PROPERTY(bool smallLabel MEMBER smallLabel CONSTANT)
public:
    QString label;
    QColor fill;
    // The label's colour, and the outline's when outlined.
    QColor textColor;
    bool outlined = false;
    bool smallLabel = false;

    bool operator==(const CheckinButtonView &) const = default;
};
Q_DECLARE_METATYPE(CheckinButtonView)

// The bottom row's two buttons: check out and check in, for everybody while nobody is selected,
// for the selection otherwise. A selection button that would move nobody looks inactive.
struct CheckinButtonRowView
{
    Q_GADGET
    QML_VALUE_TYPE(checkinButtonRowView)
    Q_PROPERTY(bool selection MEMBER selection CONSTANT)
    Q_PROPERTY(CheckinButtonView checkOut MEMBER checkOut CONSTANT)
    Q_PROPERTY(CheckinButtonView checkIn MEMBER checkIn CONSTANT)
public:
    static CheckinButtonRowView build(bool canCheckInSelection, bool canCheckOutSelection, const GuestPersonView::Context &context);

    bool selection = false;
    CheckinButtonView checkOut;
    CheckinButtonView checkIn;

    bool operator==(const CheckinButtonRowView &) const = default;
};
Q_DECLARE_METATYPE(CheckinButtonRowView)
