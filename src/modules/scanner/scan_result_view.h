#pragma once

#include "config/style_config.h"
#include "entities/checkin/scan_result.h"
#include "entities/settings/check_in_settings_enums.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// One ticket tag of a result panel: its label and its text colour.
struct TicketTagView
{
    Q_GADGET
    QML_VALUE_TYPE(ticketTagView)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
public:
    QString label;
    QColor color;

    bool operator==(const TicketTagView &) const = default;
};
Q_DECLARE_METATYPE(TicketTagView)

// Everything the result panels of a scan show, decided here from the ScanResult so the panels only
// lay it out. Built afresh whenever the result, the success fill, the palette or the language
// changes; the kiosk and the guest screens build records of the same kind for their cards.
struct ScanResultView
{
    Q_GADGET
    QML_VALUE_TYPE(scanResultView)
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(bool ticketScan MEMBER ticketScan CONSTANT)
    Q_PROPERTY(Badge badge MEMBER badge CONSTANT)
    Q_PROPERTY(QString badgeText MEMBER badgeText CONSTANT)
    Q_PROPERTY(QString guestName MEMBER guestName CONSTANT)
    Q_PROPERTY(bool vip MEMBER vip CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString internalNote MEMBER internalNote CONSTANT)
    Q_PROPERTY(QString eventNote MEMBER eventNote CONSTANT)
    Q_PROPERTY(bool seatShown MEMBER seatShown CONSTANT)
    Q_PROPERTY(QString seatTotal MEMBER seatTotal CONSTANT)
    Q_PROPERTY(bool seatTotalShown MEMBER seatTotalShown CONSTANT)
    Q_PROPERTY(QString seatInfoText MEMBER seatInfoText CONSTANT)
    Q_PROPERTY(bool seatInfoShown MEMBER seatInfoShown CONSTANT)
    Q_PROPERTY(QString seatLine MEMBER seatLine CONSTANT)
    Q_PROPERTY(QString usageLine MEMBER usageLine CONSTANT)
    Q_PROPERTY(QVariantList tags READ tagsForView CONSTANT)
    Q_PROPERTY(bool moreTickets MEMBER moreTickets CONSTANT)
    Q_PROPERTY(QColor fillColor MEMBER fillColor CONSTANT)
    Q_PROPERTY(QColor badgeColor MEMBER badgeColor CONSTANT)
    Q_PROPERTY(QColor seatDividerColor MEMBER seatDividerColor CONSTANT)
    Q_PROPERTY(QColor ticketDividerColor MEMBER ticketDividerColor CONSTANT)
    Q_PROPERTY(bool printOffered MEMBER printOffered CONSTANT)
    Q_PROPERTY(bool guestKnown MEMBER guestKnown CONSTANT)
    Q_PROPERTY(QString failureMessage MEMBER failureMessage CONSTANT)
public:
    // What the badge of a success panel says.
    enum class Badge { None, CheckedIn, CheckedOut, TicketUsed };
    Q_ENUM(Badge)

    // What the record is built from besides the result.
    struct Context
    {
        // The mode of the success text the badge stands for; none when no success panel is up.
        std::optional<CheckinMode> successMode;
        // The success panels' fill: green for a fresh success, else the neutral overlay colour.
        QColor fillColor;
        StyleConfig palette;
        std::function<QString(const QString &)> translate;
    };

    static constexpr qsizetype fullTicketRow = 3;
    static constexpr qsizetype shortenedTicketRow = 2;
    static constexpr qreal noteOpacity = StyleOpacity::quietText;
    static inline const QColor crownColor = QColor::fromRgba(0xFFFFEB3B);
    static inline const QString untitledTicket = QStringLiteral("Ticket ohne Name");

    static ScanResultView build(const std::optional<ScanResult> &result, const Context &context);
    // The mode a success of this result reports: the check-in mode, narrowed for a party in the
    // in-and-out mode by the escort mode and the marks the lookup reported before this scan's
    // request. None without settings.
    static std::optional<CheckinMode> successModeOf(const ScanResult &result);
    static QString badgeTextOf(Badge badge);
    // "<checkinCount> von <maxCheckins> Entwertungen", an absent number written as null.
    static QString usageLineOf(const std::optional<TicketCheckinResponse> &response);
    // Every ticket when there are fewer than three, otherwise the first two (the row then ends in
    // the "more" icon). An empty name is no name either: an empty tag would tell the door nothing.
    static QList<TicketTagView> tagsOf(const QList<Ticket> &tickets, const QColor &defaultColor);
    // One ticket's tag: its name or "Ticket ohne Name", its colour or the default.
    static TicketTagView tagOf(const Ticket &ticket, const QColor &defaultColor);

    bool present = false;
    bool ticketScan = false;
    Badge badge = Badge::None;
    QString badgeText;
    QString guestName;
    bool vip = false;
    QString subtitle;
    QString internalNote;
    QString eventNote;
    // A divider above the seat: the seat has a total or an info text.
    bool seatShown = false;
    QString seatTotal;
    bool seatTotalShown = false;
    QString seatInfoText;
    bool seatInfoShown = false;
    // The value card's seat line: the seat's total or the translated "NO_SEAT".
    QString seatLine;
    QString usageLine;
    QList<TicketTagView> tags;
    bool moreTickets = false;
    QColor fillColor;
    QColor badgeColor;
    // Dividers take the line colour when they separate something, else the fill (drawn but unseen).
    QColor seatDividerColor;
    QColor ticketDividerColor;
    bool printOffered = false;
    bool guestKnown = false;
    QString failureMessage;

    QVariantList tagsForView() const;
    bool operator==(const ScanResultView &) const = default;
};
Q_DECLARE_METATYPE(ScanResultView)

// The fixed looks of the result panels that are no palette colour.
class ScannerOverlayStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor crownColor READ crownColor CONSTANT)
    Q_PROPERTY(qreal noteOpacity READ noteOpacity CONSTANT)
public:
    using QObject::QObject;
    static QColor crownColor() { return ScanResultView::crownColor; }
    // Notes and seat details are quieter than the name.
    static qreal noteOpacity() { return ScanResultView::noteOpacity; }
};
