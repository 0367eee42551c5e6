#include "check_in_out_event.h"

#include "entities/quorvel/json_fields.h"

CheckInOutAgent CheckInOutAgent::fromJson(const Json &json)
{
    const JsonFields f(json, "CheckInOutAgent");
    f.text("id");
    return CheckInOutAgent{f.text("fullName")};
}

CheckInOutEvent CheckInOutEvent::fromJson(const Json &json)
{
    const JsonFields f(json, "CheckInOutEvent");
    CheckInOutEvent event;
    event.checkin = f.integer("checkin");
    event.checkout = f.integer("checkout");
    f.text("checkinNote");
    f.text("checkoutNote");
    event.checkinUser = f.record<CheckInOutAgent>("checkinUser");
    event.checkoutUser = f.record<CheckInOutAgent>("checkoutUser");
    return event;
}
