/*
 * Tests how the check-in API, guest and ticket services build HTTP requests and read the answers.
 * A CheckinStation answers chosen targets through its server and records the last request. Each
 * test creates its own station first, reaches the services through getIt and blocks on their tasks
 * with waitTask, so the recorded request can be read right afterwards. Bodies are often compared
 * byte for byte, so key order and the JSON form of every field are part of what is checked.
 */
#include "checkin_station.h"
#include "base/exceptions.h"
#include "services/quorvel/check_in_api_service.h"
#include "services/quorvel/guest_service.h"
#include "services/quorvel/ticket_service.h"

#include <QDateTime>

class TestCheckinApi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is a scanned text that must reach the server unchanged, only Base64-encoded.
    void lookupSendsScannedTextAsBase64_data()
    {
        QTest::addColumn<QString>("scanned");
        // Even a full address with query characters travels only as Base64 inside the body, never
        // in the path.
        QTest::newRow("ticket address") << "https://app.quorvel.example/v/QV-1?type=escort&escort=1";
        QTest::newRow("umlaut and emoji") << QStringLiteral("Gäste 🎟 Ø");
        // Leading and trailing blanks and control characters are not trimmed: the Base64 of the
        // exact text must match.
        QTest::newRow("control characters and blanks kept") << QStringLiteral(" a\tb\x01\r ");
        // 5000 one-byte characters give a Base64 string of 4 × ceil(5000 / 3) = 6668 characters.
        QTest::newRow("very long") << QString(5000, QLatin1Char('Q'));
    }
    void lookupSendsScannedTextAsBase64()
    {
        QFETCH(QString, scanned);
        CheckinStation station;
        // Only the lookup target gets an answer, with status 200.
        station.answer(lookupTarget, 200, R"({"visitorId":"v-1"})");
        const HttpResponse response =
            waitTask(getIt<CheckInApiService>().requestVisitorInfoFromQrData(scanned, QStringLiteral("evt-9")));
        QCOMPARE(response.statusCode, 200);

        const RecordedRequest request = station.server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, lookupTarget);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // The header is checked by name in lower case first, then its value is checked against the
        // station's access token.
        QVERIFY(request.hasHeaderNamed("authorization"));
        QCOMPARE(request.header("authorization"), "Bearer " + CheckinStation::accessToken.toUtf8());
        // Worked example: scanning "QV" gives the bytes 0x51 0x56, whose Base64 is "UVY=", so the
        // body would be {"data":"UVY=","eventId":"evt-9"}.
        QCOMPARE(request.body, R"({"data":")" + scanned.toUtf8().toBase64() + R"(","eventId":"evt-9"})");
    }

    void checkInOutBody()
    {
        CheckinStation station;
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, "{}");
        CheckInOutList list;
        list.checkinGuests = {CheckInOutGuest::escort(1)};
        list.checkoutGuests = {CheckInOutGuest::main()};
        // The service sets the check-in time itself, so two clock readings taken around the call
        // bracket it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // The arguments are the visitor id, the guest list, autoCheckout false, no agreements and
        // no checkinId, which is why the body below holds false, null and null.
        waitTask(getIt<CheckInApiService>().checkInOutVisitor(QStringLiteral("v-1"), list, false, std::nullopt, std::nullopt));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const RecordedRequest request = station.server.lastRequest();
        QCOMPARE(request.target, checkInOutTarget(QStringLiteral("v-1")));
        QCOMPARE(request.header("authorization"), "Bearer " + CheckinStation::accessToken.toUtf8());
        const Json body = decodeJsonBody(request.body);
        // The date must be a JSON integer of milliseconds, not a string.
        QVERIFY(body["checkinDate"].is_number_integer());
        const qint64 date = body["checkinDate"].get<qint64>();
        QVERIFY(date >= before && date <= after);
        // The full body with the date spliced in. An escort is sent with mainGuest false and its
        // number, and the main guest with both escort fields null. printLabels is true and
        // internalNote is empty.
        QCOMPARE(request.body,
                 QByteArray(R"({"origin":"app","printLabels":true,"internalNote":"","checkinDate":)") + QByteArray::number(date)
                     + R"(,"checkinGuests":[{"mainGuest":false,"escortPerson":true,"escortPersonNumber":1}])"
                     + R"(,"checkoutGuests":[{"mainGuest":true,"escortPerson":null,"escortPersonNumber":null}])"
                     + R"(,"autoCheckout":false,"agreements":null,"checkinId":null})");

        // Agreements after the signature screen go as a list, also when all were declined.
        waitTask(getIt<CheckInApiService>().checkInOutVisitor(
            QStringLiteral("v-1"), CheckInOutList{{CheckInOutGuest::main()}, {}}, true,
            QList<AgreementResult>{{QStringLiteral("a1"), AgreementStatus::DECLINED, std::nullopt}}, QStringLiteral("ci-1")));
        // This second call passes autoCheckout true, one declined agreement and the checkinId
        // ci-1.
        const Json second = decodeJsonBody(station.server.lastRequest().body);
        // The declined agreement is still listed, with its id and a null signature.
        QCOMPARE(QString::fromStdString(second["agreements"].dump()), QStringLiteral(R"([{"id":"a1","status":"DECLINED","signature":null}])"));
        QVERIFY(second["autoCheckout"] == Json(true));
        QVERIFY(second["checkinId"] == Json("ci-1"));
        // An empty checkout list is sent as [] rather than null.
        QVERIFY(second["checkoutGuests"] == Json::array());
    }

    void identifiersCannotChangeThePath()
    {
        CheckinStation station;
        // onOther answers any target, so the test sees whatever path the service built instead of
        // failing on an unknown route.
        station.server.onOther([](const RecordedRequest &) { return FakeResponse::json(200, "{}"); });
        // The visitor id holds ../, ? and =, which would change the path or add a query if
        // inserted raw.
        waitTask(getIt<CheckInApiService>().checkInTicket(QStringLiteral("../accounts?x=1"), QStringLiteral("t-9")));
        const RecordedRequest request = station.server.lastRequest();
        // "/" becomes %2F, "?" becomes %3F and "=" becomes %3D, so the whole id stays a single
        // path segment.
        QCOMPARE(request.target, QStringLiteral("apiExtern/events/visitors/..%2Faccounts%3Fx%3D1/checkInOut"));
        QCOMPARE(request.body, QByteArray(R"({"checkInType":"TICKET","ticketId":"t-9"})"));
    }

    void searchGuests()
    {
        CheckinStation station;
        const QString target = QStringLiteral("apiExtern/events/evt-9/visitors/search");
        // The station answers the search target with a stored fixture.
        station.answer(target, 200, fixture(QStringLiteral("checkin/visitors_search.json")));
        const QList<Guest> guests = waitTask(getIt<GuestService>().searchGuests(QStringLiteral("evt-9"), QStringLiteral("Vögt ")));
        // The fixture holds two visitors, and their fields are read into Guest values.
        QCOMPARE(guests.size(), 2);
        QCOMPARE(guests[0].id, QStringLiteral("v-1001"));
        QCOMPARE(guests[1].status, QStringLiteral("CONFIRMED"));
        // The search text is sent as typed, with its trailing blank and umlaut. It comes with a
        // fixed list of statuses and a single page of up to 9999 entries.
        QCOMPARE(station.server.lastRequest().body,
                 QStringLiteral(R"({"status":["CONFIRMED","APPEARED","OPEN","ADDED","INVITED","DECLINED"],"name":"Vögt ","paging":{"perPage":9999}})").toUtf8());
        QCOMPARE(station.server.lastRequest().header("authorization"), "Bearer " + CheckinStation::accessToken.toUtf8());
    }

    void searchGuestsFailsOnAnswersWithoutItems_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row is an answer from which no list of items can be read: an error object, a wrong
        // type, an HTML page or broken text.
        QTest::newRow("error object") << 403 << QByteArray(R"({"errorType":"FORBIDDEN","errorMessage":"no"})");
        QTest::newRow("items not a list") << 200 << QByteArray(R"({"items":{}})");
        QTest::newRow("HTML page") << 502 << QByteArray("<html><body>Bad Gateway</body></html>");
        // The byte 0xFF never occurs in valid UTF-8, so this status-200 body must still be
        // rejected.
        QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"items\":[{\"id\":\"\xff\"}]}");
    }
    void searchGuestsFailsOnAnswersWithoutItems()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        CheckinStation station;
        station.answer(QStringLiteral("apiExtern/events/evt-9/visitors/search"), status, body);
        // Every row must throw the service error type from base/exceptions.h out of waitTask,
        // rather than return an empty list.
        QVERIFY_THROWS_EXCEPTION(QuorvelError, waitTask(getIt<GuestService>().searchGuests(QStringLiteral("evt-9"), QStringLiteral("x"))));
    }

    void individualTicketUrl_data()
    {
        QTest::addColumn<DocumentPerson>("person");
        QTest::addColumn<QString>("query");
        using K = DocumentPerson::Kind;
        QTest::newRow("main guest") << DocumentPerson::mainGuest() << "?type=main";
        // A number given to the main guest is ignored.
        QTest::newRow("main guest, number ignored") << DocumentPerson{K::mainGuest, 2} << "?type=main";
        QTest::newRow("escort") << DocumentPerson::escort(2) << "?type=escort&escort=2";
        // wholeParty adds no query, so the link is the bare invitation address.
        QTest::newRow("whole party: no query") << DocumentPerson{K::wholeParty, 2} << "";
    }
    void individualTicketUrl()
    {
        QFETCH(DocumentPerson, person);
        QFETCH(QString, query);
        CheckinStation station;
        // The expected link is built from the station's base URL. For the escort row it is base +
        // proxy/api/download/visitor/v-1/invitation?type=escort&escort=2.
        QCOMPARE(waitTask(getIt<TicketService>().getIndividualTicketUrl(QStringLiteral("v-1"), person)),
                 station.server.baseUrl() + QStringLiteral("proxy/api/download/visitor/v-1/invitation") + query);
    }
};

// These tests need only a non-GUI event loop for their network tasks.
QTEST_GUILESS_MAIN(TestCheckinApi)
#include "tst_checkin_api.moc"
