#pragma once

#include "config/style_config.h"
#include "entities/quorvel/event/event.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// One event of the event selector, decided here so EventListItem only lays it out.
struct EventRow
{
    Q_GADGET
    QML_VALUE_TYPE(eventRow)
    Q_PROPERTY(QString eventId MEMBER eventId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString details MEMBER details CONSTANT)
    Q_PROPERTY(bool current MEMBER current CONSTANT)
    Q_PROPERTY(QColor titleColor MEMBER titleColor CONSTANT)
    Q_PROPERTY(QColor subtitleColor MEMBER subtitleColor CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor markColor MEMBER markColor CONSTANT)
public:
    struct Context
    {
        StyleConfig palette;
        std::function<QString(const QString &)> translate;
    };

    // The start as a local date, "dd-MM-yyyy", or the "no date" text.
    static QString formatDate(const std::optional<qint64> &startMs, const QString &noDate);
    static EventRow build(const Event &event, bool current, const Context &context);
    // The row without an event at the top of the list: checked while no event is chosen.
    static EventRow noEvent(bool current, const Context &context);

    QString eventId;
    // The name as the server sent it (empty when it has none): what a selection stores.
    QString displayName;
    // The name, or "EVENT.NO_NAME".
    QString title;
    // The status, or "EVENT.NO_STATUS".
    QString status;
    // "/ <date>: dd-MM-yyyy / <visibility>: ONLINE".
    QString details;
    bool current = false;
    QColor titleColor;
    QColor subtitleColor;
    QColor dividerColor;
    // The check mark of the current event in green; the empty circle of the others.
    QColor markColor;

    bool operator==(const EventRow &) const = default;
};
Q_DECLARE_METATYPE(EventRow)
