/*
 * Checks that CheckInService turns server answers into results or QuorvelError texts, builds a
 * display guest list from a GuestInfo record, and builds check-in and check-out lists from
 * per-person checked-in and selected flags. It also checks that refused operations send no
 * request. Each test creates a CheckinStation, which sets up the services reached through getIt
 * and a test server. station.answer presets the status and body for a target before the service
 * call. Errors are compared by the text of the caught QuorvelError, either with a prefix match or
 * exactly, depending on the test.
 */
#include "checkin_station.h"
#include "base/exceptions.h"
#include "services/quorvel/check_in_service.h"
#include "states/client_card_model.h"

namespace {
using Persons = QList<bool>;

// A guest list with the main guest and escorts in the given check-in states and selections.
GuestList guestList(const Persons &checkedIn, const Persons &selected = {})
{
    // Position 0 becomes the main guest and every later position an escort. A selection shorter
    // than the check-in flags reads as false through value(i, false), so Persons{} means nobody is
    // selected.
    GuestList list;
    for (qsizetype i = 0; i < checkedIn.size(); ++i) {
        GuestListElement element;
        element.isEscort = i > 0;
        element.checkedIn = checkedIn[i];
        element.selected = selected.value(i, false);
        list.append(element);
    }
    return list;
}

// Writes "m" for the main guest and "e" plus escortPersonNumber for each escort, in list order.
// With checked-in flags {true, false, true}, the escorts at positions 1 and 2 show as e0 and e1,
// so the number counts escorts from zero.
QString summary(const CheckInOutList &lists)
{
    const auto persons = [](const QList<CheckInOutGuest> &guests) {
        QStringList names;
        for (const CheckInOutGuest &g : guests)
            names.append(g.mainGuest ? QStringLiteral("m") : QStringLiteral("e%1").arg(*g.escortPersonNumber));
        return names.join(QLatin1Char(','));
    };
    return QStringLiteral("in=%1 out=%2").arg(persons(lists.checkinGuests), persons(lists.checkoutGuests));
}

// Runs the task to its end and returns the text of a QuorvelError. Any other exception type
// propagates and fails the calling test, and a task that completes yields "<no failure>".
template<typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const QuorvelError &e) {
        return e.text();
    }
    return QStringLiteral("<no failure>");
}
// Which list builder a case asks.
enum class Builder { party, selected };
} // namespace

Q_DECLARE_METATYPE(Persons)
Q_DECLARE_METATYPE(Builder)
Q_DECLARE_METATYPE(CheckInOptions)

class TestCheckInService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows show the order of checks. The raw body is searched for "invalid_token" first,
    // whatever the status, even in a 200 answer or in HTML that is not JSON. Next the body is
    // decoded, so an HTML 404 gives FormatException rather than a status error. Then the status is
    // checked: on error, errorNumber, given as a number or as a text, becomes SCANNER.ERROR.<n>,
    // or "null" when it is absent. Finally the record's field types are checked.
    void lookupAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("found") << 200 << QByteArray(R"({"visitorId":"v-1","visitorCount":1})") << "";
        QTest::newRow("token text anywhere, even in a 200") << 200 << QByteArray(R"({"visitorId":"v-1","note":"xx invalid_token"})")
                                                          << "Exception: SCANNER.ERROR.INVALID_TOKEN";
        QTest::newRow("token text before decoding") << 401 << QByteArray("<html>invalid_token</html>") << "Exception: SCANNER.ERROR.INVALID_TOKEN";
        QTest::newRow("not found by number") << 404 << QByteArray(R"({"errorNumber":17})") << "Exception: SCANNER.ERROR.17";
        QTest::newRow("number given as text") << 400 << QByteArray(R"({"errorNumber":"5"})") << "Exception: SCANNER.ERROR.5";
        QTest::newRow("no number") << 500 << QByteArray(R"({"error":"x"})") << "Exception: SCANNER.ERROR.null";
        QTest::newRow("HTML page: decoding before status") << 404 << QByteArray("<html>Not Found</html>") << "FormatException";
        QTest::newRow("JSON that is not an object") << 200 << QByteArray("[1,2]") << "FormatException: Expected a JSON object, got array";
        QTest::newRow("wrong type in record") << 200 << QByteArray(R"({"visitorId":"v-1","vip":"yes"})") << "TypeError: GuestInfo.vip";
    }
    void lookupAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        CheckinStation station;
        // The client card event id is set before the lookup because the request body must carry
        // it.
        getIt<ClientCardModel>().setEventId(QStringLiteral("evt-cc"));
        station.answer(lookupTarget, status, body);
        const QString text = failureText(getIt<CheckInService>().getGuestInfoFromQrData(QStringLiteral("QV-1")));
        // An empty failure column means success is expected. Otherwise only the start of the text
        // is compared, because the error texts can carry more detail after the type name.
        if (failure.isEmpty())
            QCOMPARE(text, QStringLiteral("<no failure>"));
        else
            QVERIFY2(text.startsWith(failure), qPrintable(text));
        // The client card event goes with every lookup.
        QVERIFY(decodeJsonBody(station.server.lastRequest().body)["eventId"] == Json("evt-cc"));
    }

    void guestListFromRecord()
    {
        CheckinStation station;
        const GuestInfo guest = GuestInfo::fromJson(decodeJsonBody(fixture(QStringLiteral("checkin/checkinInfos.json"))));
        const GuestList list = getIt<CheckInService>().getGuestList(guest);
        // The fixture holds the main guest and two escorts, and the list keeps the main guest at
        // index 0.
        QCOMPARE(list.size(), 3);
        const GuestListElement &main = list[0];
        QCOMPARE(main.name, QStringLiteral("Lena Vogt"));
        QCOMPARE(main.age, QStringLiteral("41"));
        QCOMPARE(main.birthday, QStringLiteral("14.03.1984"));
        QCOMPARE(main.language, QStringLiteral("de"));
        QVERIFY(main.checkedIn);
        QVERIFY(!main.isEscort && !main.escortNumber);
        QCOMPARE(main.presenceCount, 1);
        QCOMPARE(main.tickets.size(), 2);
        QCOMPARE(main.seat->total, QStringLiteral("Balkon, Reihe 1, Platz 4"));

        const GuestListElement &first = list[1];
        QCOMPARE(first.name, QStringLiteral("Jonas Vogt"));
        QVERIFY(first.email.isEmpty() && first.company.isEmpty() && first.age.isEmpty());
        QCOMPARE(first.birthday, QStringLiteral("01.01.2010"));
        QCOMPARE(first.language, QStringLiteral("de"));
        QCOMPARE(first.escortNumber, 1); // "number" 0 plus one; requests use the position
        QCOMPARE(first.tickets.size(), 2);
        QCOMPARE(first.seat->total, QStringLiteral("Reihe 3, Platz 12"));
        QVERIFY(!first.checkedIn);

        const GuestListElement &second = list[2];
        QCOMPARE(second.name, QStringLiteral("Brandt")); // absent first name counts as empty
        QVERIFY(!second.checkedIn);                      // checked in, then out again
        QVERIFY(second.tickets.isEmpty() && !second.seat);

        // A main guest without names is shown by e-mail.
        const GuestList byMail = getIt<CheckInService>().getGuestList(GuestInfo::fromJson(decodeJsonBody(R"({"email":"x@y.z","firstName":" "})")));
        // A first name made only of a blank counts as no name, so the main guest falls back to the
        // e-mail address.
        QCOMPARE(byMail[0].name, QStringLiteral("x@y.z"));

        // Types the record accepts but the list needs.
        QVERIFY_THROWS_EXCEPTION(TypeError, getIt<CheckInService>().getGuestList(GuestInfo::fromJson(decodeJsonBody(R"({"calucatedLanguage":{"de":1}})"))));
        QVERIFY_THROWS_EXCEPTION(TypeError, getIt<CheckInService>().getGuestList(GuestInfo::fromJson(decodeJsonBody(R"({"escortPersons":[{"birthday":"1.1.2000"}]})"))));
    }

    // Trace for mixed {true, false, true}: the main guest is in, e0 is out and e1 is in. Checking
    // in takes only e0, checking out takes m and e1, and both directions flip each person. Force
    // checks in everyone, including those already in. For the selected builder, the logged name
    // shows which operation handles each direction: checkIn, checkOut, force and both go to
    // different functions.
    void listBuilders_data()
    {
        QTest::addColumn<Persons>("checkedIn");
        QTest::addColumn<Persons>("selected");
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<CheckInOptions>("options");
        QTest::addColumn<QString>("expected");
        // Each builder, and each selected-persons operation, names its own lists in the log.
        QTest::addColumn<QString>("logged");
        using D = CheckDirection;
        const CheckInOptions in{.direction = D::checkIn};
        const CheckInOptions out{.direction = D::checkOut};
        const CheckInOptions both{.direction = D::both};
        const CheckInOptions inMainOnly{.direction = D::checkIn, .scope = GuestScope::mainGuestOnly};
        const CheckInOptions inAgain{.direction = D::checkIn, .force = true};
        const Persons mixed{true, false, true};
        const Builder party = Builder::party;
        const Builder selection = Builder::selected;
        QTest::newRow("in: only those not in") << mixed << Persons{} << party << in << "in=e0 out=" << "buildCheckInAndOutLists(): checkinGuests: ";
        QTest::newRow("out: only those in") << mixed << Persons{} << party << out << "in= out=m,e1" << "buildCheckInAndOutLists(): checkinGuests: ";
        QTest::newRow("in and out: each flips") << mixed << Persons{} << party << both << "in=e0 out=m,e1" << "buildCheckInAndOutLists(): checkinGuests: ";
        // Main guest only, and that guest is already in, so neither list gets anyone and the
        // escort is never considered.
        QTest::newRow("main only leaves escorts out") << Persons{true, false} << Persons{} << party << inMainOnly << "in= out=" << "buildCheckInAndOutLists(): checkinGuests: ";
        QTest::newRow("force checks in again") << mixed << Persons{} << party << inAgain << "in=m,e0,e1 out=" << "buildCheckInAndOutLists(): checkinGuests: ";
        QTest::newRow("selected in: skips those in") << mixed << Persons{true, true, false} << selection << in << "in=e0 out=" << "buildSelectedCheckInLists(): checkinGuests: ";
        QTest::newRow("selected out: skips those out") << mixed << Persons{false, true, true} << selection << out << "in= out=e1" << "buildSelectedCheckOutLists(): checkoutGuests: ";
        // With force, every selected person goes to check-in whatever their state, so m and e1 are
        // listed even though both are already in.
        QTest::newRow("selected auto: everyone selected") << mixed << Persons{true, false, true} << selection << inAgain << "in=m,e1 out=" << "buildSelectedAutoCheckOutLists(): checkinGuests: ";
        // An empty selection gives empty lists without an error. The refusal for it comes from the
        // operations tested below, not from the builder.
        QTest::newRow("nothing selected") << mixed << Persons{} << selection << inAgain << "in= out=" << "buildSelectedAutoCheckOutLists(): checkinGuests: ";
        QTest::newRow("selected in and out: each selected flips") << mixed << Persons{true, true, false} << selection << both << "in=e0 out=m" << "buildSelectedLists(): checkinGuests: ";
        // Both persons are selected and neither is in, but main-only scope still leaves the escort
        // out.
        QTest::newRow("selected, main only: escorts left out") << Persons{false, false} << Persons{true, true} << selection << inMainOnly << "in=m out=" << "buildSelectedCheckInLists(): checkinGuests: ";
    }
    void listBuilders()
    {
        QFETCH(Persons, checkedIn);
        QFETCH(Persons, selected);
        QFETCH(Builder, builder);
        QFETCH(CheckInOptions, options);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        CheckinStation station;
        // Logging must start before the lists are built, or the builder's log line is not
        // captured.
        station.env.startLogging();
        CheckInService &service = getIt<CheckInService>();
        const GuestList list = guestList(checkedIn, selected);
        const CheckInOutList lists =
            builder == Builder::party ? service.buildCheckInAndOutLists(list, options) : service.buildSelectedLists(list, options);
        QCOMPARE(summary(lists), expected);
        QVERIFY2(logText().contains(QStringLiteral("[CheckInService]: ") + logged), qPrintable(logged));
    }

    // The whole-party refusals give fixed German texts, while the selected and auto operations
    // give SCANNER.ERROR keys. The rows cover all persons already in the wanted state, an empty
    // list, and an empty selection.
    void refusalsSendNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Persons>("checkedIn");
        QTest::addColumn<Persons>("selected");
        QTest::addColumn<QString>("message");
        QTest::newRow("everyone in") << "in" << Persons{true, true} << Persons{} << "Gast ist bereits eingecheckt.";
        QTest::newRow("everyone out") << "out" << Persons{false, false} << Persons{} << "Gast ist bereits ausgecheckt.";
        QTest::newRow("in or out, nobody") << "inout" << Persons{} << Persons{} << "Gast ist bereits ein oder ausgecheckt.";
        QTest::newRow("selected already in") << "sel-in" << Persons{true, false} << Persons{true, false}
                                             << "SCANNER.ERROR.SELECTED_GUEST_ALREADY_CHECKED_IN";
        QTest::newRow("selected not in") << "sel-out" << Persons{true, false} << Persons{false, true}
                                         << "SCANNER.ERROR.SELECTED_GUEST_ALREADY_CHECKED_OUT";
        QTest::newRow("nothing selected") << "sel-auto" << Persons{true} << Persons{} << "SCANNER.ERROR.NO_SELECTION";
        QTest::newRow("auto with nobody") << "auto" << Persons{} << Persons{} << "SCANNER.ERROR.GUEST_ALREADY_CHECKED_IN";
    }
    void refusalsSendNothing()
    {
        QFETCH(QString, operation);
        QFETCH(Persons, checkedIn);
        QFETCH(Persons, selected);
        QFETCH(QString, message);
        CheckinStation station;
        CheckInService &service = getIt<CheckInService>();
        const GuestList list = guestList(checkedIn, selected);
        const QString v = QStringLiteral("v-1");
        using D = CheckDirection;
        // Any operation text not matched above falls through to autoCheckOut for the whole party,
        // which is what the "auto" row relies on.
        QCoro::Task<QString> task = operation == u"in"        ? service.checkInGuests(list, {.direction = D::checkIn}, v, std::nullopt, std::nullopt)
                                  : operation == u"out"     ? service.checkInGuests(list, {.direction = D::checkOut}, v, std::nullopt, std::nullopt)
                                  : operation == u"inout"   ? service.checkInGuests(list, {.direction = D::both}, v, std::nullopt, std::nullopt)
                                  : operation == u"sel-in"  ? service.checkInSelectedGuests(list, v, std::nullopt, std::nullopt)
                                  : operation == u"sel-out" ? service.checkOutSelectedGuests(list, v, std::nullopt, std::nullopt)
                                  : operation == u"sel-auto" ? service.autoCheckOutSelectedGuests(list, v, std::nullopt, std::nullopt)
                                                             : service.autoCheckOut(list, GuestScope::wholeParty, v, std::nullopt, std::nullopt);
        QCOMPARE(failureText(std::move(task)), QStringLiteral("Exception: ") + message);
        // The refusal must be decided locally before any request is sent, so the test server
        // records nothing.
        QVERIFY(station.server.requests().isEmpty());
    }

    // A missing or null labelAsset gives an empty label, and a given path is returned unchanged,
    // with its blank and brackets kept. A label object without a path gives TypeError. A refusal
    // gives the errorMessage text, a refusal without errorMessage gives TypeError, and an HTML
    // page gives FormatException.
    void checkInAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no label") << 200 << QByteArray(R"({"ok":true})") << "label:";
        QTest::newRow("null label") << 200 << QByteArray(R"({"labelAsset":null})") << "label:";
        QTest::newRow("label path unchanged") << 200 << QByteArray(R"({"labelAsset":{"defaultImagePath":"/files/labels/v-1 (1).pdf"}})")
                                              << "label:/files/labels/v-1 (1).pdf";
        QTest::newRow("label without path") << 200 << QByteArray(R"({"labelAsset":{}})") << "TypeError";
        QTest::newRow("token text") << 200 << QByteArray(R"({"detail":"invalid_token"})") << "Exception: SCANNER.ERROR.INVALID_TOKEN";
        QTest::newRow("refused: message is translated") << 409
                                                        << QByteArray(R"({"error":"Conflict","errorType":"ALREADY","errorMessage":"CHECKIN.ERROR.ALREADY"})")
                                                        << "Exception: CHECKIN.ERROR.ALREADY";
        QTest::newRow("refused without message") << 500 << QByteArray(R"({"error":"x"})") << "TypeError";
        QTest::newRow("HTML page") << 502 << QByteArray("<html>Bad Gateway</html>") << "FormatException";
    }
    void checkInAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        CheckinStation station;
        // The answer is registered for the visitor's check-in target before the call, so the
        // request made for "v-1" receives it.
        station.answer(checkInOutTarget(QStringLiteral("v-1")), status, body);
        QString result;
        try {
            // The "label:" prefix lets successes and errors share one string. An empty label
            // leaves just "label:", which the first two rows expect.
            result = QStringLiteral("label:")
                + waitTask(getIt<CheckInService>().checkInOutList(CheckInOutList{{CheckInOutGuest::main()}, {}}, QStringLiteral("v-1"), CheckOutMode::listed,
                                                                   std::nullopt, QStringLiteral("ci-1")));
        } catch (const QuorvelError &e) {
            result = e.text();
        }
        QVERIFY2(result.startsWith(outcome), qPrintable(result));
    }

    // For tickets, the word "error" anywhere in a 200 body, here inside "no errors", counts as a
    // failure. Every non-success status gives the same generic text and ignores errorMessage. A
    // checkinCount sent as text gives the German evaluation message, and the token text is
    // recognised as in the other answers.
    void ticketAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("used once more") << 200 << QByteArray(R"({"checkinCount":2,"maxCheckins":3,"labelAsset":"/l/1.pdf"})") << "2/3 /l/1.pdf";
        QTest::newRow("the word error anywhere") << 200 << QByteArray(R"({"checkinCount":2,"labelContent":"no errors"})")
                                                 << "Exception: Ticket could not be checked in.";
        QTest::newRow("server refusal") << 400 << QByteArray(R"({"errorType":"MAX","errorMessage":"Limit reached"})")
                                        << "Exception: Ticket could not be checked in.";
        QTest::newRow("unreadable answer") << 200 << QByteArray(R"({"checkinCount":"2"})") << "Exception: Error: Ticket konnte nicht ausgewertet werden.";
        QTest::newRow("token text") << 200 << QByteArray(R"({"x":"invalid_token"})") << "Exception: SCANNER.ERROR.INVALID_TOKEN";
        QTest::newRow("other status, no message") << 503 << QByteArray(R"({"status":"down"})") << "Exception: Ticket could not be checked in.";
    }
    void ticketAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        CheckinStation station;
        station.answer(checkInOutTarget(QStringLiteral("v-1")), status, body);
        QString result;
        try {
            const TicketCheckinResponse response = waitTask(getIt<CheckInService>().checkinTicket(QStringLiteral("v-1"), QStringLiteral("t-1")));
            // All three optionals are dereferenced, which happens only on the success row, where
            // the answer carries all three values.
            result = QStringLiteral("%1/%2 %3").arg(*response.checkinCount).arg(*response.maxCheckins).arg(*response.labelAsset);
        } catch (const QuorvelError &e) {
            result = e.text();
        }
        // Unlike the other answer tests, this compares the whole text, so the messages must match
        // exactly.
        QCOMPARE(result, outcome);
    }
};

// Runs the tests under a QCoreApplication. The moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestCheckInService)
#include "tst_check_in_service.moc"
