#pragma once

#include "base/codecs.h"

#include <QString>

// An agency as the account records carry it; only the names are kept.
struct Agency
{
    QString displayName; // empty when the server gives none
    QString internalName;

    static Agency fromJson(const Json &json);
};

// One membership of the signed-in user in an agency.
struct Account
{
    // Accounts with this role are never offered on the station.
    static inline const QString hiddenRole = QStringLiteral("HM_TALVEN_VISITOR_GUEST");

    QString id;
    Agency agency;
    QString userRole;

    static Account fromJson(const Json &json);
    // False for the hidden role; an account without role is offered.
    bool isOfferedOnStation() const { return userRole != hiddenRole; }
};

// The signed-in user as the server sees it; only the selected account is kept.
struct UserInfo
{
    Account currentAccount;

    static UserInfo fromJson(const Json &json);
};
