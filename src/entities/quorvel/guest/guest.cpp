#include "guest.h"

#include "entities/quorvel/json_fields.h"

User User::fromJson(const Json &json)
{
    const JsonFields f(json, "User");
    f.text("id");
    f.text("created");
    f.text("lastModified");
    f.text("email");
    f.text("userStatus");
    f.flag("isAccount");
    f.flag("tfaEnabled");
    return User{};
}

UserAccount UserAccount::fromJson(const Json &json)
{
    const JsonFields f(json, "UserAccount");
    UserAccount account;
    f.text("id");
    account.firstName = f.text("firstName");
    account.lastName = f.text("lastName");
    f.checkObject("image");
    f.text("emailInfoErrorText");
    account.company = f.text("company");
    account.email = f.text("email");
    f.text("userStatus");
    f.text("covidState");
    f.record<User>("user");
    f.checkObject("calucatedLanguage");
    return account;
}

Guest Guest::fromJson(const Json &json)
{
    const JsonFields f(json, "Guest");
    Guest guest;
    guest.id = f.text("id");
    f.text("created");
    f.text("lastModified");
    f.flag("confirmed");
    guest.visitorCount = f.integer("visitorCount");
    guest.checkinCount = f.integer("checkinCount");
    f.integer("checkoutCount");
    f.integer("originalCheckinCount");
    f.integer("originalCheckoutCount");
    guest.escortPersons = f.list<EscortInfo>("escortPersons");
    guest.vip = f.flag("vip");
    f.flag("forceConfirmed");
    guest.status = f.text("status");
    f.flag("disableDoi");
    f.integer("invitationDate");
    f.flag("invited");
    f.integer("invitationMailSentDate");
    f.integer("registerDate");
    f.integer("confirmDate");
    f.integer("declineDate");
    guest.userAccount = f.record<UserAccount>("userAccount");
    f.text("internalNote");
    return guest;
}
