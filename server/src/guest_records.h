#pragma once

#include "http_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

struct TicketRow
{
    QString id;
    int idx = 0;
    QString displayName, type, color, currency;
    double grossPrice = 0;
    int taxRate = 0;
    QString seatArea, seatRow, seatNumber, seatInfo;
    int maxCheckins = 1;
    int checkinCount = 0;
    QString valueCardCode;
};

struct PresenceRow
{
    qint64 checkin = 0;
    QString checkinUserId, checkinUserName;
    std::optional<qint64> checkout;
    QString checkoutUserId, checkoutUserName;
};

struct PersonRow
{
    int idx = 0;
    QString firstName, lastName;
    std::optional<qint64> birthday;
    bool checkedIn = false, checkedOut = false;
    std::optional<qint64> checkinDate, checkoutDate;
    QList<PresenceRow> presence;
    QList<TicketRow> tickets;

    bool present() const { return checkedIn && !checkedOut; }
};

struct GuestRow
{
    QString id, eventId, agencyId, code, checkinId, status;
    bool vip = false;
    QString salutation, title, firstName, lastName, email, company, position;
    std::optional<qint64> age, birthday;
    QString language, internalNote, eventInternalNote;
    qint64 created = 0, modified = 0;
    std::optional<qint64> invited, confirmed, declined;
    QList<PersonRow> persons; // index 0 is the main guest, then the escorts in order

    int presentCount() const;
    int checkedOutCount() const;
    QString displayName() const; // for documents
    QString personName(int idx) const;
};

struct AgreementRow
{
    QString id, displayName, description, appearance, logicType;
    int sortOrder = 0;
};

namespace GuestRecords {

std::optional<GuestRow> load(Database &db, const QString &visitorId);
// Loads the guests with these ids, in the given order.
QList<GuestRow> loadMany(Database &db, const QStringList &ids);
// One page of the guest search: the guests of `where` (SQL over guests g, with its bound
// values) in the search's order (last name, first name, without regard to case), loaded as
// far as a search entry needs them.
QList<GuestRow> loadSearchPage(Database &db, const QString &where, const QVariantList &binds, int limit, qint64 offset);
// The agreements of a guest that have not been answered yet, in their order.
QList<AgreementRow> pendingAgreements(Database &db, const QString &visitorId);

// The record the scan lookup answers with. A value card puts its ticket first.
void writeGuestInfo(JsonWriter &writer, const GuestRow &guest, const QList<AgreementRow> &pending,
                    const QString &firstTicketId = {});
// One entry of the guest search, written into an answer under way.
void writeSearchEntry(JsonWriter &writer, const GuestRow &guest);
void writeTicket(JsonWriter &writer, const TicketRow &ticket);

} // namespace GuestRecords
