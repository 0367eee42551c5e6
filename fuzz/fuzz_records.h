#pragma once

// Records that the station reads both from a tree (inside the scan lookup's answer) and straight
// from the text (the guest search): a short text of everything a record keeps, to compare the two.

#include "base/json_reader.h"
#include "entities/quorvel/guest/guest_info.h"
#include "fuzz_support.h"

#include <QStringList>

namespace fuzz {

inline QString show(const std::optional<QString> &v)
{
    return v ? QLatin1Char('"') + *v + QLatin1Char('"') : QStringLiteral("-");
}
inline QString show(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}
inline QString show(const std::optional<bool> &v)
{
    return v ? (*v ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("-");
}
inline QString show(const std::optional<Json> &v)
{
    return v ? QString::fromStdString(v->dump()) : QStringLiteral("-");
}

inline QString describe(const Seat &s)
{
    return QStringLiteral("Seat(%1,%2)").arg(show(s.infoText), show(s.total));
}
inline QString describe(const Ticket &t)
{
    return QStringLiteral("Ticket(%1,%2,%3,%4)")
        .arg(show(t.id), show(t.displayName), t.color ? t.color->name() : QStringLiteral("-"), t.chair ? describe(*t.chair) : QStringLiteral("-"));
}
inline QString describe(const CheckInOutAgent &a)
{
    return QStringLiteral("Agent(%1)").arg(show(a.fullName));
}
inline QString describe(const CheckInOutEvent &e)
{
    return QStringLiteral("Event(%1,%2,%3,%4)")
        .arg(show(e.checkin), show(e.checkout), e.checkinUser ? describe(*e.checkinUser) : QStringLiteral("-"),
             e.checkoutUser ? describe(*e.checkoutUser) : QStringLiteral("-"));
}
template<typename R>
QString describe(const std::optional<QList<R>> &list)
{
    if (!list)
        return QStringLiteral("-");
    QStringList parts;
    for (const R &r : *list)
        parts << describe(r);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}
inline QString describe(const EscortInfo &e)
{
    return QStringLiteral("Escort(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
        .arg(e.ticket ? describe(*e.ticket) : QStringLiteral("-"), describe(e.additionalTickets), show(e.number), show(e.firstName),
             show(e.lastName), show(e.birthday), show(e.checkedIn), show(e.checkedOut), describe(e.presentDates));
}

// Reads the input as R from the text and from the tree parser's tree. What the text gives, the
// tree must give too. (Not the other way round: a repeated key is type-checked each time in the
// text, while a tree keeps only its last value.)
template<typename R>
void readBothWays(const QByteArray &body)
{
    const Outcome fromText = outcome([&] {
        JsonReader reader(body);
        const R record = R::read(reader);
        reader.end();
        return describe(record);
    });
    const Outcome fromTree = outcome([&] { return describe(R::fromJson(decodeJsonBody(body))); });
    if (fromText.accepted)
        check(fromTree.accepted && fromTree.value == fromText.value, "read from the text and from a tree differ",
              fromText.value + QStringLiteral(" vs ") + fromTree.value);
}

} // namespace fuzz
