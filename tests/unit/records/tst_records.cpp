/*
 * Unit tests for the check-in records: JSON text from fixtures or inline literals is parsed into
 * GuestInfo, EscortInfo, Ticket, Guest search entries and other records. The tests then check
 * field values, which optional fields stay unset, and which JSON value types each field accepts or
 * rejects. They also cover how ticket colour codes become QColor values and the exact JSON the
 * client writes back. The data-driven slots typeRules and colours take their rows from the
 * matching _data slots and expect either a result or a TypeError/FormatException; the build helper
 * picks the record to parse from each row's name.
 */
#include "entities/checkin/check_in_records.h"
#include "entities/quorvel/agreement/agreement.h"
#include "entities/quorvel/guest/guest.h"
#include "entities/quorvel/guest/guest_info.h"
#include "entities/quorvel/ticket/ticket.h"
#include "base/codecs.h"
#include "base/json_reader.h"
#include "base/exceptions.h"
#include "fixtures.h"

#include <QFile>
#include <QTest>

namespace {
// Builds the named record from JSON text; throws what the record throws.
void build(const QString &record, const QByteArray &text)
{
    // Guest is the only record read from the text through a JsonReader rather than from a decoded
    // tree, so it returns early here; end() is called only after read has consumed the entry.
    if (record == u"Guest") {
        // Search entries are read from the answer's text, not from a tree.
        JsonReader reader(text);
        Guest::read(reader);
        reader.end();
        return;
    }
    // Every other record is built from the decoded tree, so text that fails to decode fails before
    // any record code runs; an unknown name ends the whole run through qFatal, so a mistyped
    // record name in a data row cannot pass quietly.
    const Json json = decodeJsonBody(text);
    if (record == u"GuestInfo")
        GuestInfo::fromJson(json);
    else if (record == u"EscortInfo")
        EscortInfo::fromJson(json);
    else if (record == u"Ticket")
        Ticket::fromJson(json);
    else if (record == u"TicketCheckinResponse")
        TicketCheckinResponse::fromJson(json);
    else if (record == u"Agreement")
        Agreement::fromJson(json);
    else if (record == u"CheckInOutEvent")
        CheckInOutEvent::fromJson(json);
    else
        qFatal("unknown record");
}
} // namespace

// QTest runs each private slot as one test, in declaration order; a slot with a _data companion
// runs once per row.
class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Parses the full check-in answer and walks its nested optionals: ticket and chair, present
    // dates with their user, agreements, and two escorts that differ in which fields are present.
    void guestInfoFromFullAnswer()
    {
        const GuestInfo guest = GuestInfo::fromJson(fixtureJson(QStringLiteral("checkin/checkinInfos.json")));
        QCOMPARE(guest.checkinId, QStringLiteral("ci-7781"));
        QCOMPARE(guest.visitorId, QStringLiteral("v-1001"));
        QCOMPARE(guest.age, 41);
        QCOMPARE(guest.birthday, 448070400000);
        QCOMPARE(guest.vip, true);
        // Compared as Json rather than text because this key takes a value of any type; typeRules
        // builds one where it is the number 7.
        QCOMPARE(guest.calucatedLanguage, Json("de"));
        QCOMPARE(guest.visitorCount, 3);
        QCOMPARE(guest.mainGuestCheckedOut, false);
        QCOMPARE(guest.mainGuestPresentDates->size(), 1);
        QCOMPARE(guest.mainGuestPresentDates->at(0).checkinUser->fullName, QStringLiteral("Door Staff"));
        // The one present date has no checkout value, consistent with mainGuestCheckedOut being
        // false above.
        QVERIFY(!guest.mainGuestPresentDates->at(0).checkout);

        QCOMPARE(guest.ticket->id, QStringLiteral("t-main"));
        QCOMPARE(guest.ticket->color, QColor(255, 0, 0));
        QCOMPARE(guest.ticket->chair->total, QStringLiteral("Balkon, Reihe 1, Platz 4"));
        QCOMPARE(guest.additionalTickets->size(), 1);
        QCOMPARE(guest.agreements->at(0).appearance, QStringLiteral("REQUIRED"));
        QCOMPARE(guest.agreements->at(0).sortOrder, 1);

        QCOMPARE(guest.escortPersons->size(), 2);
        const EscortInfo &first = guest.escortPersons->at(0);
        // The string entry among an escort's additional tickets is skipped.
        QCOMPARE(first.additionalTickets->size(), 1);
        QCOMPARE(first.additionalTickets->at(0).id, QStringLiteral("t-e0-extra"));
        QCOMPARE(first.ticket->color, QColor(0x00, 0xC8, 0x53));
        QCOMPARE(first.number, 0);
        // Unlike the main guest's integer birthday, an escort's birthday stays a raw Json value.
        QCOMPARE(first.birthday, Json(1262304000000));
        // An empty list is kept apart from a missing one: the first escort has presentDates set
        // but empty, while the second has no additionalTickets at all.
        QVERIFY(first.presentDates && first.presentDates->isEmpty());
        const EscortInfo &second = guest.escortPersons->at(1);
        QVERIFY(!second.firstName);
        QVERIFY(!second.additionalTickets);
        QCOMPARE(second.presentDates->at(0).checkout, 1718000200000);

        // Each probe is wrapped in newlines so it matches a whole "key: value" line and not the
        // tail of a longer key; EscortLen has only a leading newline, so it may be the last line
        // of the dump.
        const QString formatted = guest.toFormattedString();
        for (const char *line : {"\nfirstName: Lena\n", "\nemail: lena.vogt@example.invalid\n", "\nnote: Speaker, table 4\n",
                                 "\nvisitorCount: 3\n", "\ncheckInCount: 1\n", "\ncheckOutCount: 0\n", "\nEscortLen: 2"})
            QVERIFY2(formatted.contains(QLatin1String(line)), line);
    }

    // Only two keys are given; every optional list, the ticket and checkinId must stay unset
    // rather than turn into empty values.
    void smallestGuestKeepsListsAbsent()
    {
        const GuestInfo guest = GuestInfo::fromJson(decodeJsonBody(R"({"visitorId":"v1","visitorCount":1})"));
        QVERIFY(!guest.escortPersons);
        QVERIFY(!guest.additionalTickets);
        QVERIFY(!guest.agreements);
        QVERIFY(!guest.ticket);
        QVERIFY(!guest.checkinId);
    }

    void guestSearchEntry()
    {
        // GuestSearchResult::read takes the raw fixture text, not a decoded tree; only the first
        // item is checked.
        const Guest guest = GuestSearchResult::read(fixture(QStringLiteral("checkin/visitors_search.json"))).items.at(0);
        QCOMPARE(guest.id, QStringLiteral("v-1001"));
        QCOMPARE(guest.status, QStringLiteral("APPEARED"));
        QCOMPARE(guest.userAccount->company, QStringLiteral("Nordlicht GmbH"));
        // Here the escort's ticket list is present but empty, so size() is 0 rather than the
        // optional being unset.
        QCOMPARE(guest.escortPersons->at(0).additionalTickets->size(), 0);
    }

    // Each row is one record built from JSON text: built or failed with a TypeError/FormatException.
    void typeRules_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("builds");
        // Converts the C literals into the three column types so each row fits on one line.
        const auto row = [](const char *name, const char *record, const char *json, bool builds) {
            QTest::newRow(name) << QString::fromLatin1(record) << QByteArray(json) << builds;
        };
        // JSON null counts as absent for text, flags, objects and lists alike, so this row builds.
        row("null everywhere is empty", "GuestInfo", R"({"visitorId":null,"vip":null,"ticket":null,"escortPersons":null})", true);
        row("flag given as text", "GuestInfo", R"({"vip":"yes"})", false);
        row("type-only text given a number", "GuestInfo", R"({"salutation":5})", false);
        row("type-only flag given a number", "GuestInfo", R"({"disableCheckin":1})", false);
        row("integer given as decimal", "GuestInfo", R"({"age":41.0})", false);
        row("integer given as text", "GuestInfo", R"({"visitorCount":"2"})", false);
        row("any-typed keys take anything", "GuestInfo", R"({"web":5,"covidState":{"a":1},"calucatedLanguage":7})", true);
        // Same input as the EscortInfo row further down: a string among the tickets fails for the
        // main guest, but an escort skips it.
        row("string among main guest's tickets", "GuestInfo", R"({"additionalTickets":["abc",{"id":"t2"}]})", false);
        row("list given as object", "GuestInfo", R"({"escortPersons":{"number":0}})", false);
        row("list element not an object", "GuestInfo", R"({"escortPersons":[1]})", false);
        row("wrong type deep inside", "GuestInfo", R"({"mainGuestPresentDates":[{"checkinUser":{"fullName":3}}]})", false);
        row("ticket object given as text", "GuestInfo", R"({"ticket":"t1"})", false);
        row("whole record not an object", "GuestInfo", R"(["visitorId"])", false);
        row("string among escort's tickets", "EscortInfo", R"({"additionalTickets":["abc",{"id":"t2"}]})", true);
        // Only strings are skipped in an escort's ticket list; a number still fails.
        row("number among escort's tickets", "EscortInfo", R"({"additionalTickets":[3]})", false);
        row("escort timeslots not a list", "EscortInfo", R"({"selectedTimeslotIds":"ts1"})", false);
        row("escort birthday is any", "EscortInfo", R"({"birthday":"1990-01-01"})", true);
        // Decimal fields require a JSON decimal: 10.0 builds and 10 fails, the reverse of integer
        // fields, which reject 41.0 and 1.0.
        row("decimal price", "Ticket", R"({"netPrice":10.0})", true);
        row("price written as integer", "Ticket", R"({"netPrice":10})", false);
        row("amount written as decimal", "Ticket", R"({"amount":1.0})", false);
        row("seat total not text", "Ticket", R"({"chair":{"total":12}})", false);
        row("checkins not a list", "TicketCheckinResponse", R"({"checkins":{}})", false);
        row("label asset as text", "TicketCheckinResponse", R"({"labelAsset":"/labels/1.pdf","checkinCount":2})", true);
        row("label asset as object", "TicketCheckinResponse", R"({"labelAsset":{"defaultImagePath":"x"}})", false);
        row("sort order as text", "Agreement", R"({"sortOrder":"1"})", false);
        row("account image not an object", "Guest", R"({"userAccount":{"image":"x"}})", false);
        row("account user flag as text", "Guest", R"({"userAccount":{"user":{"isAccount":"yes"}}})", false);
        // Keys whose type is not fixed accept any value in a search entry too.
        row("search entry keeps unknown-typed keys", "Guest", R"({"ticketOrder":"x","declineType":5})", true);
        row("check-out time as text", "CheckInOutEvent", R"({"checkout":"later"})", false);
    }
    // A row passes when build returns and the row says it builds, or when build throws one of the
    // two caught types and the row says it fails; the exception's text becomes the failure
    // message, and any other exception type propagates out of the slot.
    void typeRules()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, builds);
        try {
            build(record, json);
            // Reached only when nothing was thrown, so a row expected to fail is reported here.
            QVERIFY2(builds, "built although a value has the wrong type");
        } catch (const TypeError &e) {
            QVERIFY2(!builds, qPrintable(e.text()));
        } catch (const FormatException &e) {
            QVERIFY2(!builds, qPrintable(e.text()));
        }
    }

    void colours_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("hash and six digits") << "#FF0000" << true << QColor(255, 0, 0);
        QTest::newRow("lower case") << "#00c853" << true << QColor(0, 0xC8, 0x53);
        // The first character is skipped unchecked, so "x" works like "#"; only the next six
        // characters are read as RRGGBB pairs.
        QTest::newRow("first character is not checked") << "x0000FF" << true << QColor(0, 0, 255);
        // Worked: "#12345678" gives the pairs 12, 34, 56, that is 0x12, 0x34, 0x56, and the
        // trailing 78 is never read.
        QTest::newRow("characters after six ignored") << "#12345678" << true << QColor(0x12, 0x34, 0x56);
        // Valid, but the expected QColor is invalid: an empty code yields an empty optional, not
        // an exception.
        QTest::newRow("empty gives no colour") << "" << true << QColor();
        // Fewer than six characters after the first, non-hex digits and a sign all throw
        // FormatException.
        QTest::newRow("three digits") << "#F00" << false << QColor();
        QTest::newRow("not hexadecimal") << "#GG0000" << false << QColor();
        QTest::newRow("sign is no digit") << "#-12345" << false << QColor();
    }
    void colours()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QFETCH(QColor, colour);
        try {
            const std::optional<QColor> result = Ticket::getColorFromColorCode(code);
            // Reached only without an exception, so any code that parses must belong to a row
            // marked valid.
            QVERIFY(valid);
            // Presence of a result must match whether the row's colour is valid, and any parsed
            // colour must be fully opaque.
            QCOMPARE(result.has_value(), colour.isValid());
            if (result) {
                QCOMPARE(*result, colour);
                QCOMPARE(result->alpha(), 255);
            }
        } catch (const FormatException &) {
            QVERIFY(!valid);
        }
        // Absent is the same as empty.
        QVERIFY(!Ticket::getColorFromColorCode(std::nullopt));
    }

    // Checks the exact JSON text sent back: unset optionals are written as null rather than left
    // out, and statuses are written by their enum names.
    void recordsWrittenToTheServer()
    {
        QCOMPARE(jsonToText(AgreementResult{QStringLiteral("a1"), AgreementStatus::DECLINED, std::nullopt}.toJson()),
                 QStringLiteral(R"({"id":"a1","status":"DECLINED","signature":null})"));
        QCOMPARE(jsonToText(AgreementResult{QStringLiteral("a2"), AgreementStatus::CONFIRMED, QStringLiteral("data:image/png;base64,iVBO")}.toJson()),
                 QStringLiteral(R"({"id":"a2","status":"CONFIRMED","signature":"data:image/png;base64,iVBO"})"));
        // main() and escort(n) differ in all three keys: the main guest has null escort fields,
        // and an escort has mainGuest false plus its number.
        QCOMPARE(jsonToText(CheckInOutGuest::main().toJson()),
                 QStringLiteral(R"({"mainGuest":true,"escortPerson":null,"escortPersonNumber":null})"));
        QCOMPARE(jsonToText(CheckInOutGuest::escort(1).toJson()),
                 QStringLiteral(R"({"mainGuest":false,"escortPerson":true,"escortPersonNumber":1})"));

        // An empty list allows nothing; one checkout guest enables check-out and the combined
        // query but not check-in.
        CheckInOutList list;
        QVERIFY(!list.canCheckIn() && !list.canCheckOut() && !list.canCheckInOrOut());
        list.checkoutGuests.append(CheckInOutGuest::main());
        QVERIFY(!list.canCheckIn() && list.canCheckOut() && list.canCheckInOrOut());
    }
};

// Runs the slots under an application object that needs no GUI; the moc include is required
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
