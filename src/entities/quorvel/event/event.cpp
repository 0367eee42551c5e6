#include "event.h"

#include "entities/quorvel/record_checks.h"

using namespace RecordChecks;

Event Event::fromJson(const Json &json)
{
    static constexpr const char *R = "Event";
    requireObject(json, R);
    Event event;
    event.id = optText(json, R, "id").value_or(QString());
    event.displayName = optText(json, R, "displayName").value_or(QString());
    optText(json, R, "internalName");
    optText(json, R, "sortOrder");
    event.status = optText(json, R, "status").value_or(QString());
    optText(json, R, "eventType");
    optBool(json, R, "isPayedEvent");
    event.visibility = optText(json, R, "visibility").value_or(QString());
    optInt(json, R, "maxVisitor");
    event.useDate = optBool(json, R, "useDate");
    event.startDate = optInt(json, R, "startDate");
    event.endDate = optInt(json, R, "endDate");
    optInt(json, R, "registrationUntil");
    optInt(json, R, "registrationFrom");
    optInt(json, R, "deletetionDate");
    optBool(json, R, "useLocation");
    optObject(json, R, "statistic");
    return event;
}
