/*
 * Drives the scanner service's submitScan end to end against a fake server and checks what comes
 * back: the ScanResult fields, the check-in request sent and any navigation push. Every test
 * builds a fresh CheckinStation, stores the check-in and escort modes through the settings
 * service, and registers canned answers for the lookup and the check-in targets before it scans. A
 * scan first posts the whole scanned text to the lookup, then either pushes a route, stops with an
 * error, or sends one check-in request. The services are reached through getIt, so each step acts
 * on the same instances the station set up. The failure table shows how far a scan got before it
 * failed, by which parts of the result are still filled.
 */
#include "checkin_station.h"
#include "services/local/navigation_service.h"
#include "services/local/route_state.h"
#include "services/local/scanner_service.h"
#include "services/settings/scanner_settings_service.h"

#include <QSignalSpy>

namespace {
using States = QList<bool>;

// Stores both modes and waits for the save to finish, so the next submitScan reads them; every
// test calls it before scanning.
void useModes(CheckinMode mode, EscortCheckinMode escortMode)
{
    ScannerSettings settings;
    settings.checkinMode = mode;
    settings.escortCheckinMode = escortMode;
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
}

// Requests after the lookup.
QList<RecordedRequest> checkInRequests(const FakeServer &server)
{
    // Keeps the server's order and drops only the lookup calls, so an empty result means no
    // check-in or check-out was sent at all.
    QList<RecordedRequest> result;
    for (const RecordedRequest &request : server.requests())
        if (request.target != lookupTarget)
            result.append(request);
    return result;
}

// The check-in answer whose labelAsset.defaultImagePath the successful rows expect back as
// result->labelPath.
const QByteArray labelAnswer = R"({"labelAsset":{"defaultImagePath":"/labels/v-1.pdf"}})";
} // namespace

// Registering these types lets QTest columns and QFETCH carry them.
Q_DECLARE_METATYPE(States)
Q_DECLARE_METATYPE(CheckinMode)
Q_DECLARE_METATYPE(EscortCheckinMode)

class TestScannerService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The decision of check-in mode, escort mode, party state and the person the code names.
    // expected: "nav:<route>" (nothing sent, no result), "in=.. out=.. auto=.." (the one request
    // sent), or "err:<text shown>" (no check-in request).
    void decisionTable_data()
    {
        // The party column holds one checked-in flag per person: the first is the main guest, the
        // rest are escorts e0, e1 and so on.
        QTest::addColumn<CheckinMode>("mode");
        QTest::addColumn<EscortCheckinMode>("escortMode");
        QTest::addColumn<States>("party");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        using C = CheckinMode;
        using E = EscortCheckinMode;
        // Appended to the scanned code to name the main guest as the person the code stands for.
        const QString main = QStringLiteral("?type=main");
        // Builds the marker for escort n, given as text so the table can also pass malformed or
        // negative indexes.
        const auto escort = [](const char *n) { return QStringLiteral("?type=escort&escort=") + QLatin1String(n); };

        QTest::newRow("explicit: group code opens details") << C::checkIn << E::explicitGuest << States{false, false, false} << "" << "nav:/details";
        // In a party of three the escorts are e0 and e1, so "escort=1" names e1, and only e1 is
        // checked in.
        QTest::newRow("explicit: second escort only") << C::checkIn << E::explicitGuest << States{false, false, false} << escort("1") << "in=e1 out= auto=false";
        QTest::newRow("explicit: escort outside party") << C::checkIn << E::explicitGuest << States{false, false, false} << escort("5") << "err:SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL";
        // An index below zero names nobody, so no request is sent and the error is shown.
        QTest::newRow("explicit: negative escort") << C::checkIn << E::explicitGuest << States{false, false} << escort("-1") << "err:SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL";
        // A party of two has one escort, e0, so index 1 lies one past the last escort and is
        // refused.
        QTest::newRow("explicit: escort equal to count") << C::checkIn << E::explicitGuest << States{false, false} << escort("1") << "err:SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL";
        // With no escorts there is nobody to choose, so even in explicit mode the main guest is
        // checked in without the details screen.
        QTest::newRow("explicit: single guest acts directly") << C::checkIn << E::explicitGuest << States{false} << "" << "in=m out= auto=false";
        QTest::newRow("explicit: main already in") << C::checkIn << E::explicitGuest << States{true, false} << main << "err:SCANNER.ERROR.SELECTED_GUEST_ALREADY_CHECKED_IN";
        QTest::newRow("explicit: out, main not in") << C::checkOut << E::explicitGuest << States{false, true} << main << "err:SCANNER.ERROR.SELECTED_GUEST_ALREADY_CHECKED_OUT";
        // In-or-out mode sends the opposite of the named person's state: the main guest is in, so
        // it goes on the out list.
        QTest::newRow("explicit: in-or-out flips an in main") << C::checkInAndOut << E::explicitGuest << States{true, false} << main << "in= out=m auto=false";
        QTest::newRow("explicit: in-or-out flips an out escort") << C::checkInAndOut << E::explicitGuest << States{true, false} << escort("0") << "in=e0 out= auto=false";
        // In automatic check-out the named escort goes on the in list with auto=true, whatever its
        // current state.
        QTest::newRow("explicit: auto sends the person in again") << C::autoCheckOut << E::explicitGuest << States{false, true} << escort("0") << "in=e0 out= auto=true";
        QTest::newRow("manual: party opens details whatever the code") << C::checkIn << E::manualSelection << States{false, false} << main << "nav:/details";
        QTest::newRow("manual: single guest checked out") << C::checkOut << E::manualSelection << States{true} << "" << "in= out=m auto=false";
        QTest::newRow("manual: single guest auto") << C::autoCheckOut << E::manualSelection << States{true} << "" << "in=m out= auto=true";
        // Party {out, in, out}: the main guest and e1 are sent in, and e0 is left off because it
        // is already in.
        QTest::newRow("all: those not in") << C::checkIn << E::all << States{false, true, false} << "" << "in=m,e1 out= auto=false";
        // Party {in, out, out}: each person is flipped on their own, so the main guest goes out
        // and both escorts go in.
        QTest::newRow("all: in-or-out per person") << C::checkInAndOut << E::all << States{true, false, false} << "" << "in=e0,e1 out=m auto=false";
        // In "all" mode the main-guest marker is ignored, and the error text here comes through as
        // it is, not as a translation key.
        QTest::newRow("all: everybody already in") << C::checkIn << E::all << States{true, true} << main << "err:Gast ist bereits eingecheckt.";
        QTest::newRow("all: nobody to check out") << C::checkOut << E::all << States{false, false} << "" << "err:Gast ist bereits ausgecheckt.";
        // Automatic check-out puts everyone on the in list, even people who are already in.
        QTest::newRow("all: auto sends everyone") << C::autoCheckOut << E::all << States{true, true} << "" << "in=m,e0 out= auto=true";
        QTest::newRow("main only: escorts left out") << C::checkIn << E::mainGuestOnly << States{false, false} << escort("0") << "in=m out= auto=false";
        QTest::newRow("main only: in-or-out") << C::checkInAndOut << E::mainGuestOnly << States{true, false} << "" << "in= out=m auto=false";
        QTest::newRow("main only: auto") << C::autoCheckOut << E::mainGuestOnly << States{true, false} << "" << "in=m out= auto=true";
        QTest::newRow("show details") << C::showDetails << E::all << States{false} << main << "nav:/details";
        QTest::newRow("show details in web") << C::showDetailsInWeb << E::explicitGuest << States{false, false} << "" << "nav:/more";
    }
    // Checks one row: the lookup always runs, then the expected prefix decides which of the three
    // outcome checks applies.
    void decisionTable()
    {
        QFETCH(CheckinMode, mode);
        QFETCH(EscortCheckinMode, escortMode);
        QFETCH(States, party);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        CheckinStation station;
        useModes(mode, escortMode);
        // Splits the row's states into the main guest's flag and the escorts' flags for the fake
        // lookup answer.
        station.answer(lookupTarget, 200, partyJson(party.first(), party.mid(1)));
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, labelAnswer);
        // Records each pushRequested emission; its first argument is the route and its second the
        // visitor id.
        QSignalSpy navigation(&getIt<NavigationService>(), &NavigationService::pushRequested);

        const QString scanned = QStringLiteral("https://app.quorvel.example/v/QV-1") + suffix;
        // Waits for the whole scan, so every request it makes has already reached the fake server.
        const std::optional<ScanResult> result = waitTask(getIt<ScannerService>().submitScan(scanned));

        // The whole text goes to the lookup, marker included.
        QVERIFY(decodeJsonBody(station.server.requests().first().body)["data"] == Json(scanned.toUtf8().toBase64().toStdString()));
        const QList<RecordedRequest> sent = checkInRequests(station.server);
        // "nav:" rows: the scan pushes the route that follows the four-character prefix for
        // visitor v-1, returns no result and sends nothing else.
        if (expected.startsWith(u"nav:")) {
            QVERIFY(!result);
            QVERIFY(sent.isEmpty());
            QCOMPARE(navigation.size(), 1);
            QCOMPARE(navigation[0][0].toString(), expected.mid(4));
            QCOMPARE(navigation[0][1].toString(), QStringLiteral("v-1"));
            return;
        }
        // Every other row returns a result and pushes no route.
        QVERIFY(navigation.isEmpty());
        QVERIFY(result);
        QCOMPARE(result->settings->checkinMode, mode);
        // The result's guest list has one element per party member, even when the scan fails with
        // an error.
        QCOMPARE(result->guestList->size(), party.size());
        // "err:" rows: the text after the prefix is the shown error, no check-in is sent and no
        // label path is set.
        if (expected.startsWith(u"err:")) {
            QCOMPARE(result->error, expected.mid(4));
            QVERIFY(sent.isEmpty());
            QVERIFY(result->labelPath.isEmpty());
            return;
        }
        QCOMPARE(result->error, QString());
        // Success: exactly one request, whose body is reduced by summarizeCheckIn to the "in=..
        // out=.. auto=.." form of the table.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(summarizeCheckIn(sent[0].body), expected);
        const Json body = decodeJsonBody(sent[0].body);
        QVERIFY(body["checkinId"] == Json("ci-1"));
        // Nothing asked for agreements, so the field is sent as JSON null and not left out.
        QVERIFY(body["agreements"] == Json(nullptr));
        QCOMPARE(result->visitorId, QStringLiteral("v-1"));
        QCOMPARE(result->labelPath, QStringLiteral("/labels/v-1.pdf"));
        QVERIFY(!result->isClientCard && !result->isTicketScan && !result->needsAgreements);
        // The marks of an explicitly named person stay on the result's list.
        if (escortMode == EscortCheckinMode::explicitGuest) {
            // Counts the selected elements; explicit mode must mark exactly the one person the
            // code named.
            qsizetype marked = 0;
            for (const GuestListElement &element : *result->guestList)
                marked += element.selected ? 1 : 0;
            QCOMPARE(marked, 1);
        }
    }

    // The guest's details open only on the screen the code was scanned on: an answer that
    // arrives after the user moved on is logged and dropped.
    void noNavigationAfterTheScreenChanged()
    {
        CheckinStation station;
        // Logging has to start before the scan so that logText can find the dropped-navigation
        // message.
        station.env.startLogging();
        useModes(CheckinMode::showDetails, EscortCheckinMode::all);
        station.answer(lookupTarget, 200, partyJson(false, {}));
        QSignalSpy navigation(&getIt<NavigationService>(), &NavigationService::pushRequested);
        RouteState &route = getIt<RouteState>();
        // The route at the time of the scan is the one later answers are compared against.
        route.setCurrentRoute(QStringLiteral("/"));
        // The task is kept rather than waited for, so the route can change while the lookup is
        // still outstanding.
        QCoro::Task<std::optional<ScanResult>> scan = getIt<ScannerService>().submitScan(QStringLiteral("QV-1"));
        route.setCurrentRoute(QStringLiteral("/search"));
        // The stale answer gives no result and no push.
        QVERIFY(!waitTask(std::move(scan)));
        QVERIFY(navigation.isEmpty());
        QVERIFY(logText().contains(QStringLiteral("the screen changed from / to /search while waiting; not opening the guest v-1")));
        // Only the lookup was sent; show-details mode makes no check-in request.
        QCOMPARE(station.server.requests().size(), 1);

        // Back on the scanning screen, the same answer opens the details.
        route.setCurrentRoute(QStringLiteral("/"));
        // The same registered answer is served again, and now the route still matches, so one push
        // happens.
        QVERIFY(!waitTask(getIt<ScannerService>().submitScan(QStringLiteral("QV-1"))));
        QCOMPARE(navigation.size(), 1);
    }

    void valueCard()
    {
        CheckinStation station;
        useModes(CheckinMode::showDetails, EscortCheckinMode::manualSelection);
        // visitorCount 2 with one empty escort entry gives a guest list of two, as checked below.
        station.answer(lookupTarget, 200, R"({"visitorId":"v-1","visitorCount":2,"escortPersons":[{}]})");
        // labelAsset is a plain string here; it still becomes the result's labelPath.
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, R"({"checkinCount":2,"maxCheckins":3,"labelAsset":"/labels/t.pdf"})");
        // The test expects this prefixed code to be taken as a ticket scan even though the mode is
        // showDetails.
        const std::optional<ScanResult> result = waitTask(getIt<ScannerService>().submitScan(QStringLiteral("T:QV-VALUE-6")));
        QVERIFY(result);
        QCOMPARE(result->error, QString());
        QVERIFY(result->isTicketScan && !result->isClientCard);
        QCOMPARE(result->labelPath, QStringLiteral("/labels/t.pdf"));
        QCOMPARE(result->ticketResponse->checkinCount, 2);
        QCOMPARE(result->guestList->size(), 2);
        // No ticket on the record: an empty ticket id is sent.
        QCOMPARE(station.server.lastRequest().body, QByteArray(R"({"checkInType":"TICKET","ticketId":""})"));
    }

    void clientCard()
    {
        CheckinStation station;
        useModes(CheckinMode::showDetails, EscortCheckinMode::explicitGuest);
        // The main guest is in, one escort is out, and one agreement is listed; the client-card
        // scan still neither asks for agreements nor navigates.
        station.answer(lookupTarget, 200, partyJson(true, {false}, R"({"agreements":[{"id":"a1"}]})"));
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, labelAnswer);
        QSignalSpy navigation(&getIt<NavigationService>(), &NavigationService::pushRequested);
        const std::optional<ScanResult> result = waitTask(getIt<ScannerService>().submitScan(QStringLiteral("ac:QV-CLIENT-7")));
        QVERIFY(result);
        QVERIFY(navigation.isEmpty());
        QVERIFY(result->isClientCard && !result->needsAgreements);
        QCOMPARE(result->labelPath, QStringLiteral("/labels/v-1.pdf"));
        // The main guest only, sent again with the automatic check-out although already in.
        QCOMPARE(summarizeCheckIn(station.server.lastRequest().body), QStringLiteral("in=m out= auto=true"));
    }

    void agreementsAreAskedFirst()
    {
        CheckinStation station;
        useModes(CheckinMode::checkIn, EscortCheckinMode::all);
        // Only a1 is REQUIRED, yet both agreements come back in the answer sent later.
        station.answer(lookupTarget, 200, partyJson(false, {false}, R"({"agreements":[{"id":"a1","appearance":"REQUIRED"},{"id":"a2"}]})"));
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, "{}");
        ScannerService &scanner = getIt<ScannerService>();

        // The first submitScan, without answers, stops before any check-in and returns the guest
        // info and id only, with no list or settings.
        const std::optional<ScanResult> ask = waitTask(scanner.submitScan(QStringLiteral("QV-1")));
        QVERIFY(ask && ask->needsAgreements);
        QCOMPARE(ask->error, QString());
        QCOMPARE(ask->visitorId, QStringLiteral("v-1"));
        QVERIFY(ask->guestInfo && !ask->guestList && !ask->settings);
        QVERIFY(checkInRequests(station.server).isEmpty());

        // A confirmed agreement carries a signature and a declined one carries none; both are sent
        // in this order.
        const QList<AgreementResult> answers{{QStringLiteral("a1"), AgreementStatus::CONFIRMED, QStringLiteral("data:image/png;base64,AAAA")},
                                             {QStringLiteral("a2"), AgreementStatus::DECLINED, std::nullopt}};
        // Submitting the same code again with the answers runs the lookup and the check-in in
        // full.
        const std::optional<ScanResult> done = waitTask(scanner.submitScan(QStringLiteral("QV-1"), answers));
        QVERIFY(done && !done->needsAgreements);
        QCOMPARE(done->error, QString());
        const QList<RecordedRequest> sent = checkInRequests(station.server);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(summarizeCheckIn(sent[0].body), QStringLiteral("in=m,e0 out= auto=false"));
        QCOMPARE(QString::fromStdString(decodeJsonBody(sent[0].body)["agreements"].dump()),
                 QStringLiteral(R"([{"id":"a1","status":"CONFIRMED","signature":"data:image/png;base64,AAAA"},{"id":"a2","status":"DECLINED","signature":null}])"));
    }

    // What the screen is shown when a step fails, and what of the scan is kept.
    void failureTrap_data()
    {
        // kept names the ScanResult parts that are filled when the error is set: settings, guest,
        // id, list, in the order a scan reaches them.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("kept");
        // An unknown stored mode fails while the settings are read, so nothing is kept.
        QTest::newRow("unknown stored setting") << "settings" << "No enum value with that name: \"sometimes\"" << "";
        // The escort marker runs into the next parameter, so its index fails to parse as a base-10
        // number.
        QTest::newRow("malformed person marker") << "marker" << "Invalid radix-10 number: \"1&lang=de\"" << "settings";
        QTest::newRow("guest not found") << "404" << "SCANNER.ERROR.17" << "settings";
        QTest::newRow("no server") << "transport" << "Connection refused" << "settings";
        QTest::newRow("HTML page") << "html" << "[json.exception.parse_error.101]" << "settings";
        QTest::newRow("invalid UTF-8") << "utf8" << "Invalid UTF-8" << "settings";
        // The lookup succeeded, so its guest info is kept, but with a party size of 0 no visitor
        // id is taken.
        QTest::newRow("party size 0") << "count0" << "SCANNER.ERROR.NO_GUEST_INFO_FOUND" << "settings,guest";
        QTest::newRow("empty visitor id") << "noid" << "SCANNER.ERROR.NO_GUEST_INFO_FOUND" << "settings,guest";
        // A string birthday fails only when the guest list is built, after the id is set.
        QTest::newRow("escort birthday not a number") << "list" << "EscortInfo.birthday: expected integer, got string" << "settings,guest,id";
        // Every earlier stage passes and the 409 check-in answer supplies the error, so all four
        // parts are kept.
        QTest::newRow("check-in refused") << "refused" << "CHECKIN.ALREADY_DONE" << "settings,guest,id,list";
        // Hostile answers: each is one failed scan, and the next scan works.
        QTest::newRow("deep nesting in the lookup") << "hostile-deep" << "JSON nested deeper than 64 levels" << "settings";
        QTest::newRow("deep nesting in an error answer") << "hostile-deep-error" << "JSON nested deeper than 64 levels" << "settings";
        QTest::newRow("number beyond a double") << "hostile-huge" << "[json.exception.out_of_range" << "settings";
        QTest::newRow("number beyond a double in an error answer") << "hostile-huge-error" << "[json.exception.out_of_range" << "settings";
        // The largest signed 64-bit value is expected to be refused as an escort number and not
        // wrapped.
        QTest::newRow("escort number at the integer limit") << "hostile-escort" << "EscortInfo.number: out of range" << "settings,guest,id";
    }
    void failureTrap()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        QFETCH(QString, kept);
        CheckinStation station;
        station.env.startLogging();
        useModes(CheckinMode::checkIn, EscortCheckinMode::all);
        // Default lookup: a main guest and one escort, both out, which the hostile rows also reuse
        // before their retry.
        QByteArray lookup = partyJson(false, {false});
        int status = 200;
        // Each failure changes one input: the stored settings, the server address, or the lookup's
        // status and body.
        if (failure == u"settings")
            station.env.store().setString(ScannerSettings::keyOf(&ScannerSettings::escortCheckinMode), QStringLiteral("EscortCheckinMode.sometimes"));
        else if (failure == u"404")
            status = 404, lookup = R"({"errorNumber":17})";
        else if (failure == u"transport")
            station.env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://127.0.0.1:1/"));
        else if (failure == u"html")
            status = 500, lookup = "<html><body>Internal Server Error</body></html>";
        else if (failure == u"utf8")
            lookup = "{\"visitorId\":\"v-\xc3\"}";
        else if (failure == u"count0")
            lookup = partyJson(false, {}, R"({"visitorCount":0})");
        else if (failure == u"noid")
            lookup = partyJson(false, {}, R"({"visitorId":""})");
        else if (failure == u"list")
            lookup = partyJson(false, {}, R"({"escortPersons":[{"birthday":"01.01.2000"}]})");
        else if (failure == u"hostile-deep")
            lookup = R"({"visitorId":"v-1","visitorCount":1,"calucatedLanguage":)" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
        else if (failure == u"hostile-deep-error")
            status = 404, lookup = R"({"errorNumber":)" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}";
        else if (failure == u"hostile-huge")
            lookup = R"({"visitorId":"v-1","visitorCount":1e400})";
        else if (failure == u"hostile-huge-error")
            status = 404, lookup = R"({"errorNumber":-1e400})";
        else if (failure == u"hostile-escort")
            lookup = partyJson(false, {}, R"({"visitorCount":2,"escortPersons":[{"number":9223372036854775807}]})");
        station.answer(lookupTarget, status, lookup);
        // Check-in is always refused with 409, so a row that gets past the lookup ends with
        // CHECKIN.ALREADY_DONE.
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 409,
                       R"({"error":"Conflict","errorType":"CHECKIN","errorMessage":"CHECKIN.ALREADY_DONE"})");

        const QString scanned = failure == u"marker" ? QStringLiteral("QV-1?type=escort&escort=1&lang=de") : QStringLiteral("QV-1");
        const std::optional<ScanResult> result = waitTask(getIt<ScannerService>().submitScan(scanned));
        QVERIFY(result);
        // Both of these fail before anything is sent to the server.
        if (failure == u"marker" || failure == u"settings")
            QVERIFY(station.server.requests().isEmpty());
        // startsWith is used because library messages carry more text after the part the table
        // gives.
        QVERIFY2(result->error.startsWith(error), qPrintable(result->error));
        QVERIFY(result->labelPath.isEmpty());
        QVERIFY(!result->isClientCard && !result->isTicketScan && !result->needsAgreements && !result->ticketResponse);
        const QStringList keptParts = kept.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QCOMPARE(result->settings.has_value(), keptParts.contains(u"settings"));
        QCOMPARE(result->guestInfo.has_value(), keptParts.contains(u"guest"));
        // The visitor id is an empty string, not an optional, so "kept" here means non-empty.
        QCOMPARE(result->visitorId.isEmpty(), !keptParts.contains(u"id"));
        QCOMPARE(result->guestList.has_value(), keptParts.contains(u"list"));

        // The log file is read directly, so every failure must reach it, all with the same prefix.
        QFile log(getIt<LoggingService>().logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[ScannerService]: submitScan(): Error: Kein gültiges Ticket gefunden: ")));
        // After a hostile answer the server is cleared and given good answers, and a new scan must
        // succeed with the label path set.
        if (failure.startsWith(u"hostile")) {
            station.server.clear();
            station.answer(lookupTarget, 200, partyJson(false, {false}));
            station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, labelAnswer);
            const std::optional<ScanResult> next = waitTask(getIt<ScannerService>().submitScan(QStringLiteral("QV-2")));
            QVERIFY(next);
            QCOMPARE(next->error, QString());
            QCOMPARE(next->labelPath, QStringLiteral("/labels/v-1.pdf"));
        }
    }
};

// Runs the suite without a GUI application object.
QTEST_GUILESS_MAIN(TestScannerService)
#include "tst_scanner_service.moc"
