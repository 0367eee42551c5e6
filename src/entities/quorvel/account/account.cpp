/*
 * Builds the account records from JSON through JsonFields and keeps only the names, id, role and
 * the selected account. Members that are not kept, such as firstName or newLogin, still go through
 * their typed accessor, and the result is dropped. agency and currentAccount go through
 * requiredObject, which decides what happens when either is absent.
 */
#include "account.h"

#include "entities/quorvel/json_fields.h"

Agency Agency::fromJson(const Json &json)
{
    const JsonFields f(json, "Agency");
    f.text("id");
    Agency agency;
    // A missing displayName or internalName becomes an empty string.
    agency.displayName = f.text("displayName").value_or(QString());
    agency.internalName = f.text("internalName").value_or(QString());
    return agency;
}

Account Account::fromJson(const Json &json)
{
    const JsonFields f(json, "Account");
    Account account;
    account.id = f.text("id").value_or(QString());
    account.agency = Agency::fromJson(f.requiredObject("agency"));
    account.userRole = f.text("userRole").value_or(QString());
    f.text("firstName");
    f.text("lastName");
    f.flag("newLogin");
    f.flag("activated");
    return account;
}

UserInfo UserInfo::fromJson(const Json &json)
{
    const JsonFields f(json, "UserInfo");
    f.text("id");
    f.text("origin");
    UserInfo info;
    info.currentAccount = Account::fromJson(f.requiredObject("currentAccount"));
    f.integer("validAccounts");
    f.flag("systemAdmin");
    f.flag("onboardingTeam");
    f.flag("tfaEnabled");
    return info;
}
