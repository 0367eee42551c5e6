/*
 * Turns a Guest into the texts and colours of one search row, and sorts guest lists by a name-like
 * key. build combines displayName with a Context that holds the palette and translations looked up
 * once. displayName and sortText share the name test but fall back differently, so the list order
 * need not follow the shown titles.
 */
#include "guest_search_row.h"

#include "base/bounded_text.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
QString nameOf(const UserAccount &account)
{
    // Missing parts become empty and trimmed() drops the joining blank, so a first name "Ann" with
    // no last name gives "Ann", not "Ann ".
    return (account.firstName.value_or(QString()) + QLatin1Char(' ') + account.lastName.value_or(QString())).trimmed();
}

bool hasName(const UserAccount &account)
{
    // A name that is present but empty counts as missing, so the e-mail and company fallbacks
    // still apply.
    return (account.firstName && !account.firstName->isEmpty()) || (account.lastName && !account.lastName->isEmpty());
}

QString countText(const std::optional<qint64> &count)
{
    // The dash marks a count the server did not send; a count of zero still shows as "0".
    return count ? QString::number(*count) : QStringLiteral("–");
}
} // namespace

GuestSearchRow::Texts GuestSearchRow::Texts::from(const std::function<QString(const QString &)> &translate)
{
    return {translate(QStringLiteral("SCANNER.GUEST_WITHOUT_NAME")), translate(QStringLiteral("GUEST.NO_STATUS")),
            translate(QStringLiteral("GUEST.VISITOR_COUNT")), translate(QStringLiteral("GUEST.CHECK_IN_COUNT"))};
}

QString GuestSearchRow::displayName(const Guest &guest, const QString &withoutName)
{
    if (!guest.userAccount)
        return withoutName;
    const UserAccount &account = *guest.userAccount;
    if (hasName(account))
        return nameOf(account);
    if (account.email && !account.email->isEmpty())
        return *account.email;
    if (account.company && !account.company->isEmpty())
        return *account.company;
    return withoutName;
}

QString GuestSearchRow::sortText(const Guest &guest, const QString &withoutName)
{
    if (!guest.userAccount)
        return withoutName;
    const UserAccount &account = *guest.userAccount;
    if (hasName(account))
        return nameOf(account);
    // Unlike displayName, an empty e-mail string is returned here as it is, and it sorts before
    // every non-empty key.
    return account.email ? *account.email : withoutName;
}

void GuestSearchRow::sortBySortText(QList<Guest> &guests, const QString &withoutName)
{
    std::vector<QString> keys;
    keys.reserve(std::size_t(guests.size()));
    for (const Guest &guest : std::as_const(guests))
        keys.push_back(sortText(guest, withoutName));
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Sorting indices keeps Guests from being moved during comparisons, and stable_sort leaves
    // equal keys in their input order.
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return QStringView(keys[std::size_t(a)]) < QStringView(keys[std::size_t(b)]);
    });
    QList<Guest> sorted;
    sorted.reserve(guests.size());
    for (const qsizetype index : order)
        sorted.append(std::move(guests[index]));
    guests = std::move(sorted);
}

GuestSearchRow GuestSearchRow::build(const Guest &guest, int position, const Context &context)
{
    GuestSearchRow row;
    row.visitorId = guest.id.value_or(QString());
    row.title = screenLine(displayName(guest, context.texts.guestWithoutName));
    row.status = screenText(guest.status.value_or(context.texts.noStatus));
    row.counts = QStringLiteral("/ ") + context.texts.visitorCount + QStringLiteral(": ") + countText(guest.visitorCount) + QStringLiteral(" / ")
                 + context.texts.checkInCount + QStringLiteral(": ") + countText(guest.checkinCount);
    row.vip = guest.vip.value_or(false);
    // Positions 0, 2 and 4 get backgroundListItem and positions 1 and 3 get background, which
    // gives alternating stripes.
    row.background = position % 2 == 0 ? context.palette.backgroundListItem : context.palette.background;
    row.titleColor = context.palette.textPrimary;
    row.subtitleColor = context.palette.secondaryColor;
    row.dividerColor = context.palette.dividerColor;
    row.crownColor = context.extras.crownOnList;
    row.arrowColor = context.palette.accentColor;
    return row;
}
