#pragma once

#include "entities/checkin/scan_result.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <functional>
#include <optional>

// What the kiosk's success card shows, decided from the current result: a friendly message
// instead of names, and the seat of the main ticket. Guests read it at the door, so it carries no
// name, note or error text.
struct KioskCardView
{
    Q_GADGET
    QML_VALUE_TYPE(kioskCardView)
    Q_PROPERTY(Message messageKind MEMBER messageKind CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(bool seatShown MEMBER seatShown CONSTANT)
    Q_PROPERTY(QString seatTotal MEMBER seatTotal CONSTANT)
    Q_PROPERTY(QString seatInfoText MEMBER seatInfoText CONSTANT)
public:
    enum class Message { None, CheckIn, CheckInWithLabel, CheckOut };
    Q_ENUM(Message)

    // Whether the success card announces a check-in, and which rule said so (the number in the
    // "isCheckin(): " log line).
    struct CheckinDecision
    {
        bool checkIn = false;
        int rule = 1;
        bool operator==(const CheckinDecision &) const = default;
    };

    struct Context
    {
        // The success card is up; without it there is no message.
        bool successShown = false;
        // The answer of decideCheckin for this result.
        bool checkIn = false;
        std::function<QString(const QString &)> translate;
    };

    // The guest list in a result holds the marks the server reported before this scan, so a
    // guest who was in before is leaving now.
    static CheckinDecision decideCheckin(const std::optional<ScanResult> &result, bool successShown);
    static QString messageKeyOf(Message message);
    static KioskCardView build(const std::optional<ScanResult> &result, const Context &context);

    Message messageKind = Message::None;
    QString message;
    // Only for a main ticket with a seat.
    bool seatShown = false;
    // The seat's designation, or the translated "NO_SEAT" when it has none.
    QString seatTotal;
    QString seatInfoText;

    bool operator==(const KioskCardView &) const = default;
};
Q_DECLARE_METATYPE(KioskCardView)
