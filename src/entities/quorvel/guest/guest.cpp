/*
 * Reads the guest search answer straight from JSON text instead of building a Json tree.
 * GuestSearchResult::read drives one JsonReader over the text and calls Guest::read for each
 * element of "items". Guest::read calls UserAccount::read for the account, which calls User::read
 * for its user, and EscortInfo::read handles the escorts. Each reader loops over
 * JsonRecordReader::next with a key table, and its switch decides which values are kept and which
 * are only checked. Keys missing from a table are skipped by next itself.
 */
#include "guest.h"

#include "entities/quorvel/json_fields.h"

// The keys of each record in the order the server sends them, so that reading one finds each
// key at the first try (JsonRecordReader::next).
namespace {
// Each enum value is the index of its key in the array below, so both must list keys in the same
// order, or a case reads the wrong member.
enum UserKey { UserId, UserCreated, UserLastModified, UserEmail, UserStatus, IsAccount, TfaEnabled };
constexpr std::array<std::string_view, 7> userKeys{"id", "created", "lastModified", "email", "userStatus", "isAccount", "tfaEnabled"};

enum AccountKey {
    AccountId,
    FirstName,
    LastName,
    Image,
    EmailInfoErrorText,
    Company,
    Email,
    AccountStatus,
    CovidState,
    AccountUser,
    CalculatedLanguage
};
// AccountStatus pairs with "userStatus" and AccountUser with "user"; the switch uses the enum
// names, not these texts.
constexpr std::array<std::string_view, 11> accountKeys{"id",    "firstName",  "lastName",   "image", "emailInfoErrorText", "company",
                                                       "email", "userStatus", "covidState", "user",  "calucatedLanguage"};

enum GuestKey {
    Id,
    Created,
    LastModified,
    Confirmed,
    VisitorCount,
    CheckinCount,
    CheckoutCount,
    OriginalCheckinCount,
    OriginalCheckoutCount,
    EscortPersons,
    Vip,
    ForceConfirmed,
    Status,
    DisableDoi,
    InvitationDate,
    Invited,
    InvitationMailSentDate,
    RegisterDate,
    ConfirmDate,
    DeclineDate,
    Account,
    InternalNote
};
// Account, index 20, pairs with "userAccount" here.
constexpr std::array<std::string_view, 22> guestKeys{
    "id",         "created",        "lastModified", "confirmed",   "visitorCount", "checkinCount",
    "checkoutCount", "originalCheckinCount", "originalCheckoutCount", "escortPersons", "vip", "forceConfirmed",
    "status",     "disableDoi",     "invitationDate", "invited",   "invitationMailSentDate", "registerDate",
    "confirmDate", "declineDate",   "userAccount",  "internalNote"};

enum ResultKey { Items };
constexpr std::array<std::string_view, 1> resultKeys{"items"};
} // namespace

User User::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "User");
    // Each case must consume the member's value by reading, checking or skipping it, because
    // next() moves straight to the following key.
    while (const std::optional<int> key = f.next(userKeys)) {
        switch (*key) {
        case IsAccount:
        case TfaEnabled:
            f.checkFlag();
            break;
        default:
            f.checkText();
        }
    }
    // Nothing is kept; the walk exists so that a wrongly typed member of the user still fails the
    // surrounding account.
    return User{};
}

UserAccount UserAccount::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "UserAccount");
    UserAccount account;
    while (const std::optional<int> key = f.next(accountKeys)) {
        switch (*key) {
        case FirstName:
            account.firstName = f.text();
            break;
        case LastName:
            account.lastName = f.text();
            break;
        case Company:
            account.company = f.text();
            break;
        case Email:
            account.email = f.text();
            break;
        case Image:
        case CalculatedLanguage:
            // These must be objects or null; their content is skipped.
            f.checkObject();
            break;
        case AccountUser:
            // The nested user is read and dropped, but its type errors still propagate.
            f.record<User>();
            break;
        default:
            f.checkText();
        }
    }
    return account;
}

Guest Guest::read(JsonReader &reader)
{
    JsonRecordReader f(reader, "Guest");
    Guest guest;
    while (const std::optional<int> key = f.next(guestKeys)) {
        switch (*key) {
        case Id:
            guest.id = f.text();
            break;
        case VisitorCount:
            guest.visitorCount = f.integer();
            break;
        case CheckinCount:
            guest.checkinCount = f.integer();
            break;
        case EscortPersons:
            guest.escortPersons = f.list<EscortInfo>();
            break;
        case Vip:
            guest.vip = f.flag();
            break;
        case Status:
            guest.status = f.text();
            break;
        case Account:
            guest.userAccount = f.record<UserAccount>();
            break;
        case Created:
        case LastModified:
        case InternalNote:
            f.checkText();
            break;
        case Confirmed:
        case ForceConfirmed:
        case DisableDoi:
        case Invited:
            f.checkFlag();
            break;
        // The remaining keys (the check-out and original counts and the invitation, register,
        // confirm and decline dates) must be integers or null.
        default:
            f.checkInteger();
        }
    }
    return guest;
}

GuestSearchResult GuestSearchResult::read(QByteArrayView utf8)
{
    JsonReader reader(utf8);
    GuestSearchResult result;
    // True only while the last "items" seen was a list; a missing key or a final null leaves it
    // false.
    bool itemsSeen = false;
    {
        JsonRecordReader f(reader, "GuestSearchResult");
        // resultKeys has one entry, so any result here is "items"; a repeated "items" comes round
        // again.
        while (f.next(resultKeys)) {
            // A repeated key counts as the last one, as in a Json tree: a null after a list is
            // no list.
            if (reader.kind() == JsonReader::Kind::Null) {
                reader.null();
                // Clearing here makes a later null override an earlier list, as the comment above
                // describes.
                result.items.clear();
                itemsSeen = false;
                continue;
            }
            if (reader.kind() != JsonReader::Kind::List)
                throw TypeError(QStringLiteral("GuestSearchResult.items: expected list, got %1")
                                    .arg(QLatin1String(JsonReader::kindName(reader.kind()))));
            // A second "items" list replaces the first rather than appending:
            // {"items":[a],"items":[b,c]} gives [b,c].
            result.items.clear();
            itemsSeen = true;
            reader.beginList();
            while (reader.nextElement())
                result.items.append(Guest::read(reader));
        }
    }
    reader.end();
    // For example {} or {"items":[a],"items":null} fails here, after the whole text has been read.
    if (!itemsSeen)
        throw TypeError(QStringLiteral("GuestSearchResult.items: expected list, got nothing"));
    return result;
}
