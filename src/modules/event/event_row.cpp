/*
 * Builds the event selector's display rows from an Event and a context holding palette colours and
 * a translation function. build gives a real event translated fallbacks for a missing name, status
 * and date. noEvent fills the top row with empty id and name. In both, the current flag picks the
 * accent colour for the mark.
 */
#include "event_row.h"

#include <QDateTime>

QString EventRow::formatDate(const std::optional<qint64> &startMs, const QString &noDate)
{
    if (!startMs)
        return noDate;
    // fromMSecsSinceEpoch gives local time, so the date depends on the device's zone: 0 ms shows
    // 01-01-1970 at UTC+1 but 31-12-1969 at UTC-5.
    return QDateTime::fromMSecsSinceEpoch(*startMs).toString(QStringLiteral("dd-MM-yyyy"));
}

EventRow EventRow::build(const Event &event, bool current, const Context &context)
{
    EventRow row;
    row.eventId = event.id;
    row.displayName = event.displayName;
    // displayName keeps the raw, possibly empty name while only title gets the translated
    // fallback.
    row.title = event.displayName.isEmpty() ? context.translate(QStringLiteral("EVENT.NO_NAME")) : event.displayName;
    row.status = event.status.isEmpty() ? context.translate(QStringLiteral("EVENT.NO_STATUS")) : event.status;
    row.details = QStringLiteral("/ ") + context.translate(QStringLiteral("EVENT.DATE")) + QStringLiteral(": ")
                  + formatDate(event.startDate, context.translate(QStringLiteral("EVENT.NO_DATE"))) + QStringLiteral(" / ")
                  + context.translate(QStringLiteral("EVENT.VISIBILITY")) + QStringLiteral(": ") + event.visibility;
    row.current = current;
    row.titleColor = context.palette.textPrimary;
    row.subtitleColor = context.palette.secondaryColor;
    row.dividerColor = context.palette.dividerColor;
    row.markColor = current ? context.palette.accentColor : context.palette.textLight;
    return row;
}

EventRow EventRow::noEvent(bool current, const Context &context)
{
    EventRow row;
    row.title = context.translate(QStringLiteral("FORMS.NO_SELECTION"));
    row.current = current;
    row.titleColor = context.palette.textPrimary;
    row.subtitleColor = context.palette.secondaryColor;
    row.dividerColor = context.palette.dividerColor;
    // The no-event row's circle takes the secondary colour, the events' the light text colour.
    row.markColor = current ? context.palette.accentColor : context.palette.secondaryColor;
    return row;
}
