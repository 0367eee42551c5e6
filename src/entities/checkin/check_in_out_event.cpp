/*
 * Reads check-in presence records from JSON, either streamed through a JsonReader or, via
 * fromJson, from an already parsed tree with readFromTree. Each read walks the keys of one record
 * through JsonRecordReader, matching them against a fixed key table, and keeps only the fields the
 * structs declare.
 */
#include "check_in_out_event.h"

#include "entities/quorvel/json_fields.h"

namespace {
enum AgentKey { AgentId, FullName };
// The enum values serve as indexes into this table, so the two must list keys in the same order.
// Adding a key means adding it to both.
constexpr std::array<std::string_view, 2> agentKeys{"id", "fullName"};
enum EventKey { Checkin, Checkout, CheckinNote, CheckoutNote, CheckinUser, CheckoutUser };
constexpr std::array<std::string_view, 6> eventKeys{"checkin", "checkout", "checkinNote", "checkoutNote", "checkinUser", "checkoutUser"};
} // namespace

CheckInOutAgent CheckInOutAgent::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "CheckInOutAgent");
    CheckInOutAgent agent;
    while (const std::optional<int> key = f.next(agentKeys)) {
        // Every other known key, such as id, is passed to checkText and not kept.
        if (*key == FullName)
            agent.fullName = f.text();
        else
            f.checkText();
    }
    return agent;
}

CheckInOutAgent CheckInOutAgent::fromJson(const Json &json)
{
    return readFromTree<CheckInOutAgent>(json);
}

CheckInOutEvent CheckInOutEvent::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "CheckInOutEvent");
    CheckInOutEvent event;
    while (const std::optional<int> key = f.next(eventKeys)) {
        switch (*key) {
        case Checkin:
            event.checkin = f.integer();
            break;
        case Checkout:
            event.checkout = f.integer();
            break;
        case CheckinUser:
            event.checkinUser = f.record<CheckInOutAgent>();
            break;
        case CheckoutUser:
            event.checkoutUser = f.record<CheckInOutAgent>();
            break;
        // checkinNote and checkoutNote land here. They are handed to checkText and not stored,
        // because the struct has no field for them.
        default:
            f.checkText();
        }
    }
    return event;
}

CheckInOutEvent CheckInOutEvent::fromJson(const Json &json)
{
    return readFromTree<CheckInOutEvent>(json);
}
