#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the scan result panels show, decided from the values the check-in page hands them
// ("ScannerOverlayRules"). The panels only lay out what these functions return; they decide
// nothing themselves. Inputs arrive as QML gives them: tickets as a list of maps ("displayName",
// "color"), the seat as a map ("total", "infoText") or nothing, the ticket response as a map
// ("checkinCount", "maxCheckins"). A key that is missing or null counts as absent.
class ScannerOverlayRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor successGreen READ successGreen CONSTANT)
    Q_PROPERTY(QColor crownColor READ crownColor CONSTANT)
    Q_PROPERTY(qreal noteOpacity READ noteOpacity CONSTANT)
    Q_PROPERTY(QString ticketBadge READ ticketBadge CONSTANT)
public:
    using QObject::QObject;

    static QColor successGreen() { return QColor::fromRgba(0xFF00C853); }
    static QColor crownColor() { return QColor::fromRgba(0xFFFFEB3B); }
    // Notes and seat details are quieter than the name.
    static qreal noteOpacity() { return 0.8; }
    static QString ticketBadge() { return QStringLiteral("Ticket entwertet").toUpper(); }
    static QString untitledTicket() { return QStringLiteral("Ticket ohne Name"); }

    // The success badge: "AUSGECHECKT" only for the exact check-out wording "Ausgecheckt",
    // "EINGECHECKT" for everything else.
    Q_INVOKABLE static QString actionLabel(const QString &actionName);
    // The tags of a ticket row, each {label, color}: every ticket when there are fewer than three,
    // otherwise the first two (the row then ends in the "more" icon).
    Q_INVOKABLE static QVariantList ticketTags(const QVariant &tickets);
    Q_INVOKABLE static bool hasMoreTickets(const QVariant &tickets);
    // "<checkinCount> von <maxCheckins> Entwertungen", an absent number written as null.
    Q_INVOKABLE static QString usageLine(const QVariant &ticketResponse);

    // Everything the person success panel decides, as one map:
    // badge; subtitleShown, internalNoteShown, eventNoteShown; seatDividerShown, seatDividerColor;
    // seatTotal, seatTotalShown, seatInfoText, seatInfoShown; tags, moreTickets; ticketDividerColor.
    // Dividers take lineColor when they separate something, else fillColor (drawn but unseen).
    Q_INVOKABLE static QVariantMap successView(const QString &actionName, const QString &subtitle,
                                               const QString &internalNote, const QString &eventNote,
                                               const QVariant &seat, const QVariant &tickets,
                                               const QColor &fillColor, const QColor &lineColor);
    // The value card panel: badge; subtitleShown, internalNoteShown, eventNoteShown; usageLine;
    // seatLine (the seat's total, or the translated "NO_SEAT"); seatInfoText; tags, moreTickets.
    // `revision` only makes a QML binding ask again when the language changes.
    Q_INVOKABLE static QVariantMap ticketSuccessView(const QString &subtitle, const QString &internalNote,
                                                     const QString &eventNote, const QVariant &seat,
                                                     const QVariant &tickets, const QVariant &ticketResponse,
                                                     int revision = 0);
};
