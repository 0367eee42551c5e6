/*
 * Builds an Event from a Json tree through JsonFields, so each listed key is type-checked and a
 * wrong type throws TypeError for the whole event. Only identity, status, visibility and date
 * fields are kept, and absent or null id, displayName, status or visibility become empty text.
 */
#include "event.h"

#include "entities/quorvel/json_fields.h"

Event Event::fromJson(const Json &json)
{
    const JsonFields f(json, "Event");
    Event event;
    event.id = f.text("id").value_or(QString());
    event.displayName = f.text("displayName").value_or(QString());
    // Read only for its type check: a non-text internalName still fails the event, though nothing
    // is kept.
    f.text("internalName");
    f.text("sortOrder");
    event.status = f.text("status").value_or(QString());
    f.text("eventType");
    f.flag("isPayedEvent");
    event.visibility = f.text("visibility").value_or(QString());
    f.integer("maxVisitor");
    event.useDate = f.flag("useDate");
    event.startDate = f.integer("startDate");
    event.endDate = f.integer("endDate");
    f.integer("registrationUntil");
    f.integer("registrationFrom");
    f.integer("deletetionDate");
    f.flag("useLocation");
    f.checkObject("statistic");
    return event;
}
