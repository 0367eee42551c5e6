#pragma once

#include "entities/quorvel/guest/guest_info.h"
#include "base/codecs.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

class JsonReader;

// The account behind a person's account data; read for its types, nothing is kept.
struct User
{
    static User read(JsonReader &reader);
};

// A person's account data inside a guest search entry.
struct UserAccount
{
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> company;
    std::optional<QString> email;

    static UserAccount read(JsonReader &reader);
};

// One entry of the guest search.
struct Guest
{
    // The visitor id.
    std::optional<QString> id;
    std::optional<qint64> visitorCount;
    std::optional<qint64> checkinCount;
    std::optional<QList<EscortInfo>> escortPersons;
    std::optional<bool> vip;
    // Registration status ("CONFIRMED", "APPEARED", ...).
    std::optional<QString> status;
    std::optional<UserAccount> userAccount;

    // One entry read from the search answer's text, with the record rules of JsonFields.
    static Guest read(JsonReader &reader);
};

// The guest search's answer: an object whose "items" lists the guests, in the server's order.
// Read straight from the text: a large event's answer holds ten thousand guests and megabytes of
// fields the station only checks. Anything that is not such an object fails (FormatException
// for text that is not strict UTF-8 JSON, TypeError for the wrong shape).
struct GuestSearchResult
{
    QList<Guest> items;

    static GuestSearchResult read(QByteArrayView utf8);
};
