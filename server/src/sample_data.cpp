/*
 * Fills an empty database with a demo data set: three agencies, two users with their accounts,
 * events placed around the current time, hand-built guests that each show one check-in case, and
 * one generated event with as many guests as asked for. Builder wraps one INSERT per table over a
 * shared Database, one clock value and a hash iteration count. create calls it so that each guest
 * row exists before its escorts, tickets, check-ins and agreement links. create also stores the
 * time it used, and keepDatesCurrent later moves event dates forward by the time elapsed since
 * then.
 */
#include "sample_data.h"

#include "database.h"
#include "secrets.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Milliseconds, matching QDateTime::currentMSecsSinceEpoch, the unit of every timestamp stored
// here.
constexpr qint64 kHour = 60LL * 60 * 1000;
constexpr qint64 kDay = 24 * kHour;

// Guest, check-in and ticket ids are random, new with every data set: a visitor id opens the
// guest's web page without sign-in, so it must not follow from the code printed on the ticket.
QString randomId()
{
    // Each call returns a fresh id, so the two calls made per guest (row id and checkin_id) give
    // different values.
    return Secrets::newId();
}

// Holds a reference to the database, so it must not outlive it. now is taken once per run, so all
// rows of one data set share the same base time.
struct Builder
{
    Database &db;
    qint64 now;
    int hashIterations;

    // The caller picks the id, so later rows can refer to the agency by a known string.
    void agency(const QString &id, const QString &name, const QString &internal)
    {
        db.run(QStringLiteral("INSERT INTO agencies(id, display_name, internal_name) VALUES(?, ?, ?)"), {id, name, internal});
    }

    // The password, and the two-factor code when one is given, are stored only as hashes made with
    // hashIterations. An empty tfaCode stores a NULL tfa_hash. language is always 'de', and
    // account becomes current_account_id.
    void user(const QString &id, const QString &email, const QString &first, const QString &last,
              const QString &password, const QString &tfaCode, const QString &account)
    {
        db.run(QStringLiteral("INSERT INTO users(id, email, first_name, last_name, password_hash, tfa_hash,"
                              " current_account_id, language, created) VALUES(?, ?, ?, ?, ?, ?, ?, 'de', ?)"),
               {id, email, first, last, QString::fromLatin1(Secrets::hashSecret(password, hashIterations)),
                tfaCode.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                  : QVariant(QString::fromLatin1(Secrets::hashSecret(tfaCode, hashIterations))),
                account, now});
    }

    // Links a user to an agency under a role string stored as given.
    void account(const QString &id, const QString &userId, const QString &agencyId, const QString &role)
    {
        db.run(QStringLiteral("INSERT INTO accounts(id, user_id, agency_id, user_role) VALUES(?, ?, ?, ?)"),
               {id, userId, agencyId, role});
    }

    // internal_name receives the id and sort_order the display name. use_date is true only when a
    // start is given, and a missing start or end is stored as NULL. max_visitor is always NULL,
    // and accountCheckin false stores 0.
    void event(const QString &id, const QString &agencyId, const QString &name, const QString &status,
               const QString &visibility, std::optional<qint64> start, std::optional<qint64> end,
               const QString &location, bool accountCheckin = true)
    {
        db.run(QStringLiteral("INSERT INTO events(id, agency_id, display_name, internal_name, status, visibility,"
                              " event_type, use_date, start_date, end_date, sort_order, max_visitor, account_checkin,"
                              " location, created) VALUES(?, ?, ?, ?, ?, ?, 'EVENT', ?, ?, ?, ?, NULL, ?, ?, ?)"),
               {id, agencyId, name, id, status, visibility, start.has_value(),
                start ? QVariant(*start) : QVariant(QMetaType(QMetaType::LongLong)),
                end ? QVariant(*end) : QVariant(QMetaType(QMetaType::LongLong)), name, accountCheckin ? 1 : 0,
                location, now});
    }

    // The defaults describe a confirmed, German-language guest who is not a VIP. Aggregate
    // initialization fills code through position in declaration order, as the calls in create rely
    // on.
    struct Guest
    {
        QString code, first, last, email, company, position;
        QString status = QStringLiteral("CONFIRMED");
        bool vip = false;
        QString salutation, title, note, eventNote;
        std::optional<qint64> birthday;
        QString language = QStringLiteral("de");
    };

    // Inserts the guest with new random ids for the row and for checkin_id, then the guest's own
    // persons row at idx 0. Returns the row id that escorts, tickets and check-ins refer to.
    QString guest(const QString &eventId, const Guest &g)
    {
        const QString id = randomId();
        const QVariant nullInt(QMetaType(QMetaType::LongLong));
        std::optional<qint64> age;
        // Whole years, counted with 365-day years: 3652 days gives 10. Without a birthday, both
        // age and birthday are NULL.
        if (g.birthday)
            age = QDateTime::fromMSecsSinceEpoch(*g.birthday).date().daysTo(QDate::currentDate()) / 365;
        // Timestamps lie before now: created and invited 30 days back, modified 2 days back.
        // confirmed is 20 days back unless the status is DECLINED or INVITED. declined is 19 days
        // back, set only for DECLINED.
        db.run(QStringLiteral("INSERT INTO guests(id, event_id, code, checkin_id, status, vip, salutation, title,"
                              " first_name, last_name, email, company, position, age, birthday, language,"
                              " internal_note, event_internal_note, created, modified, invited, confirmed, declined)"
                              " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, eventId, g.code, randomId(), g.status, g.vip ? 1 : 0,
                g.salutation, g.title, g.first, g.last, g.email, g.company, g.position,
                age ? QVariant(*age) : nullInt, g.birthday ? QVariant(*g.birthday) : nullInt, g.language,
                g.note, g.eventNote, now - 30 * kDay, now - 2 * kDay, now - 30 * kDay,
                g.status == QLatin1String("DECLINED") || g.status == QLatin1String("INVITED") ? nullInt : QVariant(now - 20 * kDay),
                g.status == QLatin1String("DECLINED") ? QVariant(now - 19 * kDay) : nullInt});
        // Index 0 is the guest; escorts take indices from 1 upward.
        db.run(QStringLiteral("INSERT INTO persons(guest_id, idx) VALUES(?, 0)"), {id});
        return id;
    }

    // Adds a named companion under the guest. The callers pass 1, 2, … next to the guest's own idx
    // 0.
    void escort(const QString &guestId, int idx, const QString &first, const QString &last)
    {
        db.run(QStringLiteral("INSERT INTO persons(guest_id, idx, first_name, last_name) VALUES(?, ?, ?, ?)"),
               {guestId, idx, first, last});
    }

    // Sets checked_in on one person and records who checked that person in, and when, in presence.
    // The UPDATE changes nothing if that person row is missing, while the presence row is still
    // inserted, so the escort must be added before this call.
    void checkedIn(const QString &guestId, int idx, qint64 at, const QString &staffId, const QString &staffName)
    {
        db.run(QStringLiteral("UPDATE persons SET checked_in = 1, checkin_date = ? WHERE guest_id = ? AND idx = ?"),
               {at, guestId, idx});
        db.run(QStringLiteral("INSERT INTO presence(guest_id, idx, checkin, checkin_user_id, checkin_user_name)"
                              " VALUES(?, ?, ?, ?, ?)"),
               {guestId, idx, at, staffId, staffName});
    }

    // The defaults give a single-entry ticket. The value card in create changes type, maxCheckins
    // and valueCard.
    struct Ticket
    {
        QString name = QStringLiteral("Eintritt");
        QString type = QStringLiteral("TICKET");
        QString color = QStringLiteral("#00C853");
        double price = 49.0;
        QString area, row, number, info;
        int maxCheckins = 1;
        QString valueCard;
    };

    // Tax rate 19 and currency EUR are fixed in the statement, and an empty valueCard stores NULL.
    // sort orders several tickets of one person. Returns the new random ticket id.
    QString ticket(const QString &guestId, int idx, int sort, const Ticket &t)
    {
        const QString id = randomId();
        db.run(QStringLiteral("INSERT INTO tickets(id, guest_id, idx, sort, display_name, type, color, gross_price,"
                              " tax_rate, currency, seat_area, seat_row, seat_number, seat_info, max_checkins,"
                              " value_card_code) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 19, 'EUR', ?, ?, ?, ?, ?, ?)"),
               {id, guestId, idx, sort, t.name, t.type, t.color, t.price, t.area, t.row, t.number, t.info,
                t.maxCheckins, t.valueCard.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.valueCard)});
        return id;
    }

    // logic_type is always SIGNATURE. appearance and order are stored as given; create uses
    // REQUIRED and OPTIONAL.
    void agreement(const QString &id, const QString &eventId, const QString &name, const QString &description,
                   const QString &appearance, int order)
    {
        db.run(QStringLiteral("INSERT INTO agreements(id, event_id, display_name, description, appearance, sort_order,"
                              " logic_type) VALUES(?, ?, ?, ?, ?, ?, 'SIGNATURE')"),
               {id, eventId, name, description, appearance, order});
    }

    // Both ids come from rows that create inserted before the call.
    void assignAgreement(const QString &guestId, const QString &agreementId)
    {
        db.run(QStringLiteral("INSERT INTO guest_agreements(guest_id, agreement_id) VALUES(?, ?)"), {guestId, agreementId});
    }
};

// 40 entries, some with letters outside ASCII. They are read with fromUtf8 below, so this source
// must be stored as UTF-8 for them to come out right.
const char *const kFirstNames[] = {"Lena", "Lukas", "Mia", "Finn", "Emma", "Noah", "Hannah", "Elias", "Sofia", "Ben",
                                   "Marie", "Paul", "Lina", "Jonas", "Clara", "Felix", "Ida", "Leon", "Greta", "Emil",
                                   "Frieda", "Anton", "Mila", "Theo", "Johanna", "Karl", "Ella", "Henry", "Luise", "Oskar",
                                   "Amélie", "Jürgen", "Zoë", "Søren", "Ayşe", "Mateusz", "Inès", "Björn", "Chiara", "Tomás"};
const char *const kLastNames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                                  "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                                  "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann",
                                  "Hartmann", "Lange", "Schmitt", "Werner", "Krause", "Meier", "Lehmann", "Dubois",
                                  "Nowak", "Yılmaz", "Jensen", "Rossi", "García", "Novák", "Kowalski", "Andersson", "Peeters"};
const char *const kCompanies[] = {"Nordwind Logistik", "Alpenblick Reisen", "Rheinland Medien", "Hafenstadt Bau",
                                  "Lindenhof Kliniken", "Sternwarte Software", "Kieler Werft", "Elbtal Energie", ""};

// Inserts count generated guests into eventId. Each gets a persons row, one ticket, escorts for
// some, and a presence row when the status is APPEARED. Apart from random ids and now, every value
// follows from i, so each run produces the same names, codes and statuses. Throws DatabaseError at
// the first failed insert.
void createLargeEvent(Database &db, const QString &eventId, int count, qint64 now,
                      const QString &staffId, const QString &staffName)
{
    // One prepared statement per table, reused for every row: the event has tens of
    // thousands of guests.
    QSqlQuery guest(db.db());
    // Parameters bind by position, so each values list passed to exec follows the order of its
    // placeholders.
    guest.prepare(QStringLiteral("INSERT INTO guests(id, event_id, code, checkin_id, status, vip, first_name, last_name,"
                                 " email, company, language, created, modified, invited, confirmed)"
                                 " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery person(db.db());
    person.prepare(QStringLiteral("INSERT INTO persons(guest_id, idx, first_name, last_name, checked_in, checkin_date)"
                                  " VALUES(?, ?, ?, ?, ?, ?)"));
    QSqlQuery presence(db.db());
    presence.prepare(QStringLiteral("INSERT INTO presence(guest_id, idx, checkin, checkin_user_id, checkin_user_name)"
                                    " VALUES(?, ?, ?, ?, ?)"));
    QSqlQuery ticket(db.db());
    // Only the ticket id and the guest id vary; everything else, including idx 0, is fixed in the
    // statement.
    ticket.prepare(QStringLiteral("INSERT INTO tickets(id, guest_id, idx, sort, display_name, type, color, gross_price,"
                                  " tax_rate, currency) VALUES(?, ?, 0, 0, 'Kongressticket', 'TICKET', '#1E88E5', 290.0, 19, 'EUR')"));
    const int nFirst = int(std::size(kFirstNames));
    const int nLast = int(std::size(kLastNames));
    const int nCompanies = int(std::size(kCompanies));
    // 13 entries: 7 CONFIRMED, 2 APPEARED, and one each of OPEN, ADDED, INVITED and DECLINED.
    static const char *const statuses[] = {"CONFIRMED", "CONFIRMED", "CONFIRMED", "CONFIRMED", "CONFIRMED", "CONFIRMED",
                                           "CONFIRMED", "APPEARED", "APPEARED", "OPEN", "ADDED", "INVITED", "DECLINED"};
    const int nStatuses = int(std::size(statuses));
    // Binds the values by position and runs the prepared statement. A failed exec throws
    // DatabaseError with a fixed message.
    auto exec = [](QSqlQuery &q, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw DatabaseError("sample insert failed");
    };
    for (int i = 1; i <= count; ++i) {
        // Zero-padded to five digits: i = 42 gives QV-K-00042. Above 99999 the number simply gets
        // longer.
        const QString code = QStringLiteral("QV-K-%1").arg(i, 5, 10, QChar(u'0'));
        const QString id = randomId();
        // (i*7) % 40: i = 1 gives index 7, i = 2 gives 14, and i = 41 gives 7 again.
        const QString first = QString::fromUtf8(kFirstNames[(i * 7) % nFirst]);
        // The i/nFirst term shifts the pairing after every 40 guests. i = 1 gets first name 7 with
        // last name 13, while i = 41 gets first name 7 with last name (533 + 1) % 40 = 14, so the
        // pairs do not repeat every 40 guests.
        const QString last = QString::fromUtf8(kLastNames[(i * 13 + i / nFirst) % nLast]);
        // (i*3) % 9: i = 1 gives index 3, i = 2 gives 6, i = 3 gives 0.
        const QString company = QString::fromUtf8(kCompanies[(i * 3) % nCompanies]);
        // 5 and 13 share no factor, so any 13 consecutive values of i visit each entry once. i = 1
        // gives index 5 (CONFIRMED), i = 2 gives 10 (ADDED), i = 4 gives 7 (APPEARED).
        const QString status = QString::fromLatin1(statuses[(i * 5) % nStatuses]);
        // Appending i keeps every address distinct even when the same first and last name come
        // round again.
        QString mail = (first + u'.' + last).toLower() + QString::number(i) + QStringLiteral("@example.org");
        const bool appeared = status == QLatin1String("APPEARED");
        // Every 97th guest is a VIP and every 4th speaks English. created and invited are 40 days
        // back, modified 3 days back, and confirmed 30 days back except for INVITED and DECLINED,
        // which get NULL.
        exec(guest, {id, eventId, code, randomId(), status, i % 97 == 0 ? 1 : 0,
                     first, last, mail, company, i % 4 == 0 ? QStringLiteral("en") : QStringLiteral("de"),
                     now - 40 * kDay, now - 3 * kDay, now - 40 * kDay,
                     status == QLatin1String("INVITED") || status == QLatin1String("DECLINED")
                         ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(now - 30 * kDay)});
        // Check-in times spread over the last 49 minutes: i = 7 gives 7 minutes ago, and i = 50
        // gives now.
        const qint64 at = now - (i % 50) * 60 * 1000;
        const QVariant noDate(QMetaType(QMetaType::LongLong));
        // The guest's own persons row at idx 0 gets NULL names. checked_in and checkin_date are
        // set only for APPEARED.
        exec(person, {id, 0, QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)),
                      appeared ? 1 : 0, appeared ? QVariant(at) : noDate});
        if (appeared)
            exec(presence, {id, 0, at, staffId, staffName});
        // i = 10 or 20 gives one escort, i = 25 or 50 gives two, and every other i gives none. The
        // 25 test comes first, so 50 gets two.
        const int escorts = i % 25 == 0 ? 2 : (i % 10 == 0 ? 1 : 0);
        for (int e = 1; e <= escorts; ++e) {
            // Escorts share the guest's last name, with the first name offset by 11 for each
            // index. They are never checked in.
            exec(person, {id, e, QString::fromUtf8(kFirstNames[(i + e * 11) % nFirst]), last, 0, noDate});
        }
        // One ticket, for idx 0 only; escorts get none.
        exec(ticket, {randomId(), id});
    }
}

} // namespace

namespace SampleData {

// Builds the whole data set on db from one clock value. Agencies, users and accounts come first,
// with fixed ids that later rows name. Then come events, the hand-built guests and the generated
// guests, and last the two meta entries. A DatabaseError from the generated event propagates to
// the caller.
void create(Database &db, int largeEventGuests, int hashIterations)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Builder b{db, now, hashIterations};

    b.agency(QStringLiteral("ag-quorvel"), QStringLiteral("Quorvel Events GmbH"), QStringLiteral("quorvel-events"));
    b.agency(QStringLiteral("ag-nordlicht"), QStringLiteral("Nordlicht Kongresse"), QStringLiteral("nordlicht"));
    b.agency(QStringLiteral("ag-sommerfest"), QStringLiteral("Sommerfest Verein Ulm"), QStringLiteral("sommerfest-ulm"));

    const QString demo = QStringLiteral("user-demo");
    const QString demoName = QStringLiteral("Dana Demir");
    // The empty tfaCode stores a NULL tfa_hash for this user. The next user gets a hashed code,
    // with the same password.
    b.user(demo, QStringLiteral("demo@quorvel.example"), QStringLiteral("Dana"), QStringLiteral("Demir"),
           QStringLiteral("quorvel-demo"), {}, QStringLiteral("acc-demo-quorvel"));
    b.user(QStringLiteral("user-tfa"), QStringLiteral("tfa@quorvel.example"), QStringLiteral("Tarik"),
           QStringLiteral("Fuchs"), QStringLiteral("quorvel-demo"), QStringLiteral("123456"),
           QStringLiteral("acc-tfa-quorvel"));
    // One user holds accounts in all three agencies under different roles. The user rows above
    // already name acc-demo-quorvel and acc-tfa-quorvel as their current accounts.
    b.account(QStringLiteral("acc-demo-quorvel"), demo, QStringLiteral("ag-quorvel"), QStringLiteral("HM_ADMIN"));
    b.account(QStringLiteral("acc-demo-nordlicht"), demo, QStringLiteral("ag-nordlicht"), QStringLiteral("HM_CHECKIN"));
    b.account(QStringLiteral("acc-demo-sommerfest"), demo, QStringLiteral("ag-sommerfest"),
              QStringLiteral("HM_TALVEN_VISITOR_GUEST"));
    b.account(QStringLiteral("acc-tfa-quorvel"), QStringLiteral("user-tfa"), QStringLiteral("ag-quorvel"),
              QStringLiteral("HM_CHECKIN"));

    const QString gala = QStringLiteral("ev-sommergala");
    const QString congress = QStringLiteral("ev-fachkongress");
    // Times are relative to now. The first two events are under way at creation, and others lie
    // ahead, lie in the past, are cancelled, or have no dates. Undated events store NULL and
    // keepDatesCurrent never moves them.
    b.event(gala, QStringLiteral("ag-quorvel"), QStringLiteral("Sommergala"), QStringLiteral("OK"), QStringLiteral("ONLINE"),
            now - 2 * kHour, now + 6 * kHour, QStringLiteral("Kurhaus, Kurhausplatz 1, Wiesbaden"));
    b.event(congress, QStringLiteral("ag-quorvel"), QStringLiteral("Fachkongress Nord"), QStringLiteral("OK"),
            QStringLiteral("ONLINE"), now - kHour, now + 2 * kDay, QStringLiteral("Messehalle 3, Hamburg"));
    b.event(QStringLiteral("ev-vorpremiere"), QStringLiteral("ag-quorvel"), QStringLiteral("Vorpremiere (intern)"),
            QStringLiteral("OK"), QStringLiteral("OFFLINE"), now + 3 * kDay, now + 3 * kDay + 3 * kHour,
            QStringLiteral("Kino am Ring, Köln"));
    b.event(QStringLiteral("ev-winterball"), QStringLiteral("ag-quorvel"), QStringLiteral("Winterball"),
            QStringLiteral("CANCELLED"), QStringLiteral("ONLINE"), now + 30 * kDay, now + 30 * kDay + 6 * kHour,
            QStringLiteral("Schloss Biebrich, Wiesbaden"));
    b.event(QStringLiteral("ev-fruehjahrsempfang"), QStringLiteral("ag-quorvel"), QStringLiteral("Frühjahrsempfang"),
            QStringLiteral("OK"), QStringLiteral("ONLINE"), now - 8 * kDay - 3 * kHour, now - 8 * kDay,
            QStringLiteral("Rathaus, Mainz"));
    b.event(QStringLiteral("ev-dauerausstellung"), QStringLiteral("ag-quorvel"),
            QStringLiteral("Dauerausstellung Stadtgeschichte"), QStringLiteral("OK"), QStringLiteral("ONLINE"),
            std::nullopt, std::nullopt, QStringLiteral("Stadtmuseum, Frankfurt"));
    // The trailing false stores account_checkin 0 for this event only.
    b.event(QStringLiteral("ev-partnerabend"), QStringLiteral("ag-quorvel"), QStringLiteral("Partnerabend Nordlicht"),
            QStringLiteral("OK"), QStringLiteral("ONLINE"), now + kHour, now + 5 * kHour,
            QStringLiteral("Speicherstadt, Hamburg"), false);
    b.event(QStringLiteral("ev-herbstforum"), QStringLiteral("ag-nordlicht"), QStringLiteral("Herbstforum"),
            QStringLiteral("OK"), QStringLiteral("ONLINE"), now - kHour, now + 8 * kHour, QStringLiteral("Kulturwerft, Kiel"));
    b.event(QStringLiteral("ev-sommerfest"), QStringLiteral("ag-sommerfest"), QStringLiteral("Sommerfest"),
            QStringLiteral("OK"), QStringLiteral("ONLINE"), now + 10 * kDay, now + 10 * kDay + 8 * kHour,
            QStringLiteral("Donauwiese, Ulm"));

    using G = Builder::Guest;
    using T = Builder::Ticket;

    // A single guest.
    G anna{QStringLiteral("QV-SINGLE-0001"), QStringLiteral("Anna"), QStringLiteral("Berger"),
           QStringLiteral("anna.berger@example.org"), QStringLiteral("Berger Consulting"), QStringLiteral("Geschäftsführerin")};
    anna.salutation = QStringLiteral("Frau");
    // A fixed UTC noon, so the stored value does not depend on the machine's time zone.
    anna.birthday = QDateTime(QDate(1984, 3, 14), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const QString annaId = b.guest(gala, anna);
    b.ticket(annaId, 0, 0, T{});

    // A guest with two escorts; the first escort is already in.
    G jonas{QStringLiteral("QV-PARTY-0002"), QStringLiteral("Jonas"), QStringLiteral("Keller"),
            QStringLiteral("jonas.keller@example.org"), QStringLiteral("Keller & Söhne"), QStringLiteral("Inhaber")};
    const QString jonasId = b.guest(gala, jonas);
    b.escort(jonasId, 1, QStringLiteral("Lea"), QStringLiteral("Keller"));
    b.escort(jonasId, 2, QStringLiteral("Paul"), QStringLiteral("Wagner"));
    // One ticket each for idx 0, 1 and 2, all with sort 0.
    for (int idx = 0; idx < 3; ++idx)
        b.ticket(jonasId, idx, 0, T{});
    // Only escort idx 1 is checked in, 40 minutes before now, and it is recorded under the demo
    // user's id and name.
    b.checkedIn(jonasId, 1, now - 40 * 60 * 1000, demo, demoName);

    // A VIP with a coloured ticket and a seat.
    G helena{QStringLiteral("QV-VIP-0003"), QStringLiteral("Helena"), QStringLiteral("Voss"),
             QStringLiteral("helena.voss@example.org"), QStringLiteral("Voss Stiftung"), QStringLiteral("Vorsitzende")};
    helena.vip = true;
    helena.title = QStringLiteral("Dr.");
    helena.salutation = QStringLiteral("Frau");
    helena.note = QStringLiteral("Bitte persönlich zur Loge begleiten.");
    helena.eventNote = QStringLiteral("Hält um 20 Uhr die Begrüßungsrede.");
    const QString helenaId = b.guest(gala, helena);
    // Starts from the Ticket defaults and replaces name, colour, price and all seat fields.
    T loge;
    loge.name = QStringLiteral("VIP-Loge");
    loge.color = QStringLiteral("#C9A227");
    loge.price = 250.0;
    loge.area = QStringLiteral("Loge A");
    loge.row = QStringLiteral("1");
    loge.number = QStringLiteral("4");
    loge.info = QStringLiteral("Eingang Nord, Sektempfang in der Loge");
    b.ticket(helenaId, 0, 0, loge);

    // A guest with one required and one optional agreement.
    G max{QStringLiteral("QV-AGREE-0004"), QStringLiteral("Max"), QStringLiteral("Schulz"),
          QStringLiteral("max.schulz@example.org"), QStringLiteral("Schulz Fotografie"), {}};
    const QString maxId = b.guest(gala, max);
    b.ticket(maxId, 0, 0, T{});
    // The agreements are inserted before the guest is linked to them.
    b.agreement(QStringLiteral("agr-foto"), gala, QStringLiteral("Foto- und Filmaufnahmen"),
                QStringLiteral("Ich bin einverstanden, dass auf der Veranstaltung Fotos und Filme von mir gemacht und"
                               " veröffentlicht werden."),
                QStringLiteral("REQUIRED"), 1);
    b.agreement(QStringLiteral("agr-newsletter"), gala, QStringLiteral("Newsletter"),
                QStringLiteral("Ich möchte Einladungen zu künftigen Veranstaltungen per E-Mail erhalten."),
                QStringLiteral("OPTIONAL"), 2);
    b.assignAgreement(maxId, QStringLiteral("agr-foto"));
    b.assignAgreement(maxId, QStringLiteral("agr-newsletter"));

    // A guest with three tickets.
    G sophie{QStringLiteral("QV-TICKETS-0005"), QStringLiteral("Sophie"), QStringLiteral("Lang"),
             QStringLiteral("sophie.lang@example.org"), {}, {}};
    const QString sophieId = b.guest(gala, sophie);
    // Three tickets on the same person (idx 0), ordered by sort 0, 1 and 2.
    b.ticket(sophieId, 0, 0, T{});
    T dinner;
    dinner.name = QStringLiteral("Galadinner");
    dinner.color = QStringLiteral("#8E24AA");
    dinner.price = 89.0;
    dinner.area = QStringLiteral("Festsaal");
    dinner.row = QStringLiteral("Tisch 7");
    dinner.number = QStringLiteral("3");
    b.ticket(sophieId, 0, 1, dinner);
    T wine;
    wine.name = QStringLiteral("Weinprobe");
    wine.color = QStringLiteral("#C62828");
    wine.price = 25.5;
    b.ticket(sophieId, 0, 2, wine);

    // A value card with three uses; the holder has an invitation of their own too.
    G tim{QStringLiteral("QV-HOLDER-0006"), QStringLiteral("Tim"), QStringLiteral("Roth"),
          QStringLiteral("tim.roth@example.org"), {}, {}};
    const QString timId = b.guest(gala, tim);
    T card;
    card.name = QStringLiteral("Mehrfachkarte (3 Eintritte)");
    card.type = QStringLiteral("VALUE_CARD");
    card.color = QStringLiteral("#FFA700");
    card.price = 120.0;
    // maxCheckins 3 with a valueCard code: the card's own code is stored on the ticket, separate
    // from the guest's code.
    card.maxCheckins = 3;
    card.valueCard = QStringLiteral("QV-VALUE-0006");
    b.ticket(timId, 0, 0, card);

    // A client card of the agency; scanning it makes its holder a guest of the chosen event.
    db.run(QStringLiteral("INSERT INTO client_cards(code, agency_id, first_name, last_name, email, company)"
                          " VALUES(?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("QV-CLIENT-0007"), QStringLiteral("ag-quorvel"), QStringLiteral("Mara"),
            QStringLiteral("Friedrich"), QStringLiteral("mara.friedrich@example.org"), QStringLiteral("Friedrich Design")});

    // A code with letters outside ASCII.
    G zoe{QStringLiteral("QV-MÜLLER-0008"), QStringLiteral("Zoë"), QStringLiteral("Müller"),
          QStringLiteral("zoe.mueller@example.org"), QStringLiteral("Bäckerei Müller"), {}};
    // Overrides the default 'de'.
    zoe.language = QStringLiteral("fr");
    const QString zoeId = b.guest(gala, zoe);
    b.ticket(zoeId, 0, 0, T{});

    // A guest who declined.
    G felix{QStringLiteral("QV-DECLINED-0009"), QStringLiteral("Felix"), QStringLiteral("Braun"),
            QStringLiteral("felix.braun@example.org"), {}, {}};
    felix.status = QStringLiteral("DECLINED");
    // No tickets or escorts follow, so the returned id is not kept. DECLINED gives a NULL
    // confirmed timestamp and a declined timestamp.
    b.guest(gala, felix);

    // Guests of events that no longer take check-ins.
    G clara{QStringLiteral("QV-WINTER-0010"), QStringLiteral("Clara"), QStringLiteral("Hoff"),
            QStringLiteral("clara.hoff@example.org"), {}, {}};
    // Guests with no tickets, one each in the cancelled, past and undated events.
    b.guest(QStringLiteral("ev-winterball"), clara);
    G ben{QStringLiteral("QV-SPRING-0011"), QStringLiteral("Ben"), QStringLiteral("Ott"),
          QStringLiteral("ben.ott@example.org"), {}, {}};
    b.guest(QStringLiteral("ev-fruehjahrsempfang"), ben);
    G museum{QStringLiteral("QV-MUSEUM-0012"), QStringLiteral("Greta"), QStringLiteral("Lindner"),
             QStringLiteral("greta.lindner@example.org"), {}, {}};
    b.guest(QStringLiteral("ev-dauerausstellung"), museum);

    // The second agency's event.
    G ingrid{QStringLiteral("QV-NL-0001"), QStringLiteral("Ingrid"), QStringLiteral("Larsen"),
             QStringLiteral("ingrid.larsen@example.org"), QStringLiteral("Fjord Reederei"), {}};
    b.guest(QStringLiteral("ev-herbstforum"), ingrid);
    G ole{QStringLiteral("QV-NL-0002"), QStringLiteral("Ole"), QStringLiteral("Hansen"),
          QStringLiteral("ole.hansen@example.org"), {}, {}};
    // The id is kept to add one escort at idx 1.
    const QString oleId = b.guest(QStringLiteral("ev-herbstforum"), ole);
    b.escort(oleId, 1, QStringLiteral("Kari"), QStringLiteral("Hansen"));
    G mette{QStringLiteral("QV-NL-0003"), QStringLiteral("Mette"), QStringLiteral("Sørensen"),
            QStringLiteral("mette.soerensen@example.org"), {}, {}};
    b.guest(QStringLiteral("ev-herbstforum"), mette);

    // The third agency's event, where the demo user is only a guest.
    G sommer{QStringLiteral("QV-ULM-0001"), QStringLiteral("Dana"), QStringLiteral("Demir"),
             QStringLiteral("demo@quorvel.example"), {}, {}};
    // Same name and email as the demo user.
    b.guest(QStringLiteral("ev-sommerfest"), sommer);

    // Runs after the hand-built guests; with largeEventGuests 0 it adds no rows.
    createLargeEvent(db, congress, largeEventGuests, now, demo, demoName);

    db.setMeta(QStringLiteral("sample_data"), QStringLiteral("1"));
    // Stores the now used above, so keepDatesCurrent can work out how far to shift.
    db.setMeta(QStringLiteral("sample_dates_base"), QString::number(now));
}

// A name-based version 5 UUID of code inside a fixed namespace. The same code always yields the
// same id, so the result can be recomputed from the code alone, unlike randomId.
QString idDerivedFrom(const QString &code)
{
    // The namespace the ids were derived in.
    static const QUuid ns(QStringLiteral("{6f1c5a0e-3b7d-4c8e-9a51-2d4f0b8e7c13}"));
    // WithoutBraces gives the plain hyphenated form with no surrounding braces.
    return QUuid::createUuidV5(ns, code).toString(QUuid::WithoutBraces);
}

// An empty code never matches, whatever visitorId is.
bool idFollowsFromCode(const QString &visitorId, const QString &code)
{
    return !code.isEmpty() && idDerivedFrom(code) == visitorId;
}

// Moves every dated event forward by the time since the stored base, then stores now as the new
// base, so events keep their distance from the current time. Example: a base two days old moves
// start and end by 172,800,000 ms each, and a second call right after moves them by almost
// nothing.
void keepDatesCurrent(Database &db)
{
    const qint64 base = db.meta(QStringLiteral("sample_dates_base")).toLongLong();
    // A missing or non-numeric base reads as 0, so a database without sample dates stays
    // untouched.
    if (base <= 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 shift = now - base;
    // The shift and the new base are written in one transaction and committed together. If the
    // base were not updated with the shift, the next call would shift the same span again.
    Transaction t(db);
    // Events without a start date are skipped, and the end date moves with the start.
    db.run(QStringLiteral("UPDATE events SET start_date = start_date + ?, end_date = end_date + ?"
                          " WHERE start_date IS NOT NULL"),
           {shift, shift});
    db.setMeta(QStringLiteral("sample_dates_base"), QString::number(now));
    t.commit();
}

} // namespace SampleData
