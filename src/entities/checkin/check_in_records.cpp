/*
 * Serialises one person of a check-in request as the JSON object the request body carries.
 */
#include "check_in_records.h"

Json CheckInOutGuest::toJson() const
{
    Json json = Json::object();
    json["mainGuest"] = mainGuest;
    json["escortPerson"] = escortPerson ? Json(*escortPerson) : Json(nullptr);
    json["escortPersonNumber"] = escortPersonNumber ? Json(*escortPersonNumber) : Json(nullptr);
    return json;
}
