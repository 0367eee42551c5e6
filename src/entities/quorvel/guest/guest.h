#pragma once

#include "entities/quorvel/guest/guest_info.h"
#include "base/codecs.h"

#include <QList>
#include <QString>
#include <optional>

// The account behind a person's account data; read for its types, nothing is kept.
struct User
{
    static User fromJson(const Json &json);
};

// A person's account data inside a guest search entry.
struct UserAccount
{
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> company;
    std::optional<QString> email;

    static UserAccount fromJson(const Json &json);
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

    static Guest fromJson(const Json &json);
};
