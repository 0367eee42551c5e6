#include "account.h"

#include "entities/quorvel/record_checks.h"

using namespace RecordChecks;

Agency Agency::fromJson(const Json &json)
{
    requireObject(json, "Agency");
    optText(json, "Agency", "id");
    Agency agency;
    agency.displayName = optText(json, "Agency", "displayName").value_or(QString());
    agency.internalName = optText(json, "Agency", "internalName").value_or(QString());
    return agency;
}

Account Account::fromJson(const Json &json)
{
    requireObject(json, "Account");
    Account account;
    account.id = optText(json, "Account", "id").value_or(QString());
    account.agency = Agency::fromJson(requiredObject(json, "Account", "agency"));
    account.userRole = optText(json, "Account", "userRole").value_or(QString());
    optText(json, "Account", "firstName");
    optText(json, "Account", "lastName");
    optBool(json, "Account", "newLogin");
    optBool(json, "Account", "activated");
    return account;
}

UserInfo UserInfo::fromJson(const Json &json)
{
    requireObject(json, "UserInfo");
    optText(json, "UserInfo", "id");
    optText(json, "UserInfo", "origin");
    UserInfo info;
    info.currentAccount = Account::fromJson(requiredObject(json, "UserInfo", "currentAccount"));
    optInt(json, "UserInfo", "validAccounts");
    optBool(json, "UserInfo", "systemAdmin");
    optBool(json, "UserInfo", "onboardingTeam");
    optBool(json, "UserInfo", "tfaEnabled");
    return info;
}
