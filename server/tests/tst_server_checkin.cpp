// Events, scan lookup, check-in and check-out, agreements, value cards and the guest search.
#include "test_server.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

// Drives the check-in server through its HTTP API with Qt Test. Before each case, init builds a
// fresh TestServer holding the sample data and signs in, so the cases share only m_s and m_token
// and can run in any order. The cases post JSON to the events search, the code lookup, the
// checkInOut path and the guest search. They then compare status codes, JSON fields, stored rows
// and raw reply bytes. Each *_data slot feeds rows to the case of the same name, and
// verifyTranslated checks every refusal text against the de, en and fr tables.
QString checkInOutPath(const QString &visitorId)
{
    // The visitor id is put into the path as it stands, without percent-encoding; every caller
    // takes it from a lookup reply.
    return QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(visitorId);
}

QString signatureDataUrl()
{
    // A real 40 by 20 PNG is rendered in memory so that the data URL holds a decodable image,
    // unlike the short payload the agreements case expects to be refused.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer must be open for writing before QImage::save, otherwise the save fails and png
    // stays empty.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Every refusal text the station shows is a key of all three tables.
void verifyTranslated(const Reply &r)
{
    // A failing QVERIFY2 here returns only from this helper, so the calling case records the
    // failure but keeps running.
    const Json body = r.json();
    QVERIFY2(body.is_object(), r.body.constData());
    // A reply without errorMessage passes unchecked, which lets callers hand in replies whether or
    // not they were refused.
    if (!body.contains("errorMessage"))
        return;
    const QString key = fromStd(body["errorMessage"]);
    // The key must be in every one of the three language tables, and a failure names the language
    // and the key that is missing.
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")})
        QVERIFY2(tableKeys(language).contains(key), qPrintable(language + u' ' + key));
}

} // namespace

class TstServerCheckin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void eventsOfTheAccount();
    void lookup_data();
    void lookup();
    void lookupByVisitorIdAndTicketAddress();
    void clientCardMakesAGuestOnce();
    void partyCheckInAndOut();
    void automaticCheckOutTogglesPresence();
    void labelOfACheckInIsServedWithoutSignIn();
    void agreementsMustBeSignedFirst();
    void valueCardCountsItsUses();
    void refusals_data();
    void refusals();
    void guestSearch_data();
    void guestSearch();
    void guestSearchPages();
    void guestSearchOrder();
    void writtenAnswersReadAsDumpWritesThem_data();
    void writtenAnswersReadAsDumpWritesThem();

private:
    // Replaced in every init, so the server of the previous case is destroyed when the next one
    // starts.
    std::unique_ptr<TestServer> m_s;
    // Bearer token from login, passed to every api and lookup call that needs a signed-in station.
    QString m_token;
    // Gives an empty string when the lookup reply has no visitorId, which refusals checks before
    // it posts.
    QString visitorOf(const QString &code);
};

void TstServerCheckin::init()
{
    // Each case starts from the sample data as created.
    m_s = std::make_unique<TestServer>();
    // On a failed start the server's error text becomes the failure message.
    QVERIFY2(m_s->ok(), qPrintable(m_s->error()));
    // Sign-in has to succeed here, because every case below sends this token.
    m_token = m_s->login();
    QVERIFY(!m_token.isEmpty());
}

QString TstServerCheckin::visitorOf(const QString &code)
{
    return fromStd(m_s->lookup(m_token, code).json().value("visitorId", ""));
}

void TstServerCheckin::eventsOfTheAccount()
{
    // perPage 9999 fetches every event in one page, and onlyAccountCheckin false also includes
    // events outside the account's own check-in.
    const Reply all = m_s->api("POST", QStringLiteral("apiExtern/events/search"),
                               Json{{"paging", {{"perPage", 9999}}}, {"onlyAccountCheckin", false}}, m_token);
    QCOMPARE(all.status, 200);
    QMap<QString, Json> byName;
    const Json allEvents = all.json();
    for (const Json &e : allEvents["items"])
        byName.insert(fromStd(e["displayName"]), e);
    // Names are map keys, so this counts distinct display names; two events with the same name
    // would count as one.
    QCOMPARE(byName.size(), 7);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(byName["Vorpremiere (intern)"]["visibility"], "OFFLINE");
    QCOMPARE(byName["Winterball"]["status"], "CANCELLED");
    const Json past = byName[QStringLiteral("Frühjahrsempfang")];
    QVERIFY(past["useDate"].get<bool>());
    // Seven days is 7*24*3600*1000 = 604,800,000 ms, computed as long long so the subtraction from
    // the 64-bit now stays 64-bit; the refusal case relies on this event having ended.
    QVERIFY(past["endDate"].get<qint64>() < now - 7 * 24 * 3600 * 1000LL);
    const Json undated = byName["Dauerausstellung Stadtgeschichte"];
    QCOMPARE(undated["useDate"], false);
    QVERIFY(undated["startDate"].is_null() && undated["endDate"].is_null());
    const Json gala = byName["Sommergala"];
    // The gala must be running at test time, starting before now and ending after it.
    QVERIFY(gala["startDate"].get<qint64>() < now && gala["endDate"].get<qint64>() > now);

    const Reply own = m_s->api("POST", QStringLiteral("apiExtern/events/search"),
                               Json{{"paging", {{"perPage", 9999}}}, {"onlyAccountCheckin", true}}, m_token);
    // Restricting to the account's check-in leaves six of the seven; the raw body is searched to
    // show the excluded one is absent.
    QCOMPARE(own.json()["items"].size(), 6u);
    QVERIFY(!own.body.contains("Partnerabend"));
}

void TstServerCheckin::lookup_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("escorts");

    QTest::newRow("single guest") << Sample::single << 200 << "Anna" << 0;
    QTest::newRow("party, group code") << Sample::party << 200 << "Jonas" << 2;
    // A query suffix marking the main guest or an escort still resolves to the same party record
    // with both escorts.
    QTest::newRow("party, main guest marker") << Sample::party + "?type=main" << 200 << "Jonas" << 2;
    QTest::newRow("party, escort marker") << Sample::party + "?type=escort&escort=1" << 200 << "Jonas" << 2;
    QTest::newRow("letters outside ASCII") << Sample::umlaut << 200 << QStringLiteral("Zoë") << 0;
    QTest::newRow("value card") << Sample::valueCard << 200 << "Tim" << 0;
    // The "T:" prefix is what marks a value card, as the check below relies on; an unknown one
    // gives 404 like any unknown code.
    QTest::newRow("unknown value card") << "T:QV-VALUE-9999" << 404 << "" << 0;
    QTest::newRow("unknown code") << "QV-NOPE-0000" << 404 << "" << 0;
    QTest::newRow("code of another agency") << Sample::otherAgency << 404 << "" << 0;
    // Lower-casing a valid code makes it unknown, so code matching is case sensitive.
    QTest::newRow("code in other case") << Sample::single.toLower() << 404 << "" << 0;
}

void TstServerCheckin::lookup()
{
    QFETCH(QString, scanned);
    QFETCH(int, status);
    QFETCH(QString, firstName);
    QFETCH(int, escorts);

    const Reply r = m_s->lookup(m_token, scanned);
    QCOMPARE(r.status, status);
    const Json body = r.json();
    if (status != 200) {
        // On a refusal errorNumber repeats the HTTP status, and the text must be translated.
        QCOMPARE(body["errorNumber"], status);
        verifyTranslated(r);
        return;
    }
    QCOMPARE(fromStd(body["firstName"]), firstName);
    // The size_t cast is needed because QCOMPARE requires both sides to have the same type.
    QCOMPARE(body["escortPersons"].size(), size_t(escorts));
    // The main guest plus the escorts, e.g. the party's 2 escorts give a visitorCount of 3.
    QCOMPARE(body["visitorCount"], escorts + 1);
    QVERIFY(body["visitorId"].is_string());
    QVERIFY(body["checkinId"].is_string());
    // Only value card rows start with "T:"; the unknown card row already returned at 404.
    if (scanned.startsWith("T:")) {
        QCOMPARE(body["ticket"]["type"], "VALUE_CARD");
        QCOMPARE(body["checkInType"], "TICKET");
    }
}

void TstServerCheckin::lookupByVisitorIdAndTicketAddress()
{
    const Reply byCode = m_s->lookup(m_token, Sample::vip);
    const QString id = fromStd(byCode.json()["visitorId"]);
    // The visitorId itself is accepted as a scanned code.
    const Reply byId = m_s->lookup(m_token, id);
    QCOMPARE(byId.status, 200);
    QCOMPARE(byId.json()["visitorId"], byCode.json()["visitorId"]);
    // A full invitation download address built on the server's base is also accepted and leads to
    // the same visitor.
    const Reply byAddress = m_s->lookup(
        m_token, m_s->base() + QStringLiteral("proxy/api/download/visitor/%1/invitation?type=main").arg(id));
    QCOMPARE(byAddress.json()["visitorId"], byCode.json()["visitorId"]);

    // The VIP's ticket has its colour, its seat and prices written as decimals.
    QVERIFY(byCode.json()["vip"].get<bool>());
    const Json ticket = byCode.json()["ticket"];
    QCOMPARE(ticket["color"], "#C9A227");
    QCOMPARE(ticket["chair"]["total"], "Loge A, Reihe 1, Platz 4");
    QVERIFY(ticket["grossPrice"].is_number_float());
    // is_number_float alone does not show how the value is written, so the raw text is checked for
    // 250.0 rather than 250.
    QVERIFY(byCode.body.contains("\"grossPrice\":250.0"));

    const Reply three = m_s->lookup(m_token, Sample::threeTickets);
    QVERIFY(three.json()["ticket"].is_object());
    // One ticket in "ticket" plus two in "additionalTickets" makes the three.
    QCOMPARE(three.json()["additionalTickets"].size(), 2u);
}

void TstServerCheckin::clientCardMakesAGuestOnce()
{
    // Without an event a client card cannot become a guest, so it is refused with a 4xx status and
    // errorNumber 21.
    const Reply noEvent = m_s->lookup(m_token, Sample::clientCard);
    QVERIFY(noEvent.status >= 400 && noEvent.status < 500);
    QCOMPARE(noEvent.json()["errorNumber"], 21);
    verifyTranslated(noEvent);
    // An event id that does not exist gives 22, and an unknown card for a real event gives 404.
    QCOMPARE(m_s->lookup(m_token, Sample::clientCard, "ev-nowhere").json()["errorNumber"], 22);
    QCOMPARE(m_s->lookup(m_token, "ac:QV-CLIENT-9999", Sample::gala).status, 404);

    // The first lookup with an event makes the guest; the repeat must return the same visitorId
    // rather than create a second one.
    const Reply first = m_s->lookup(m_token, Sample::clientCard, Sample::gala);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.json()["firstName"], "Mara");
    const Reply again = m_s->lookup(m_token, Sample::clientCard, Sample::gala);
    QCOMPARE(again.json()["visitorId"], first.json()["visitorId"]);
    const Reply elsewhere = m_s->lookup(m_token, Sample::clientCard, Sample::congress);
    // The same card at another event makes a separate guest there.
    QVERIFY(elsewhere.json()["visitorId"] != first.json()["visitorId"]);

    // The station's client card flow: check in with automatic check-out, twice.
    const QString id = fromStd(first.json()["visitorId"]);
    // The trailing true is the flag the automatic check-out cases pass; the first post checks in
    // and the identical second one checks out.
    Reply r = m_s->api("POST", checkInOutPath(id), checkInBody(Json::array({mainGuestRef()}), Json::array(), true), m_token);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json()["checkedIn"].size(), 1u);
    r = m_s->api("POST", checkInOutPath(id), checkInBody(Json::array({mainGuestRef()}), Json::array(), true), m_token);
    QCOMPARE(r.json()["checkedOut"].size(), 1u);
}

void TstServerCheckin::partyCheckInAndOut()
{
    const Reply before = m_s->lookup(m_token, Sample::party);
    const QString id = fromStd(before.json()["visitorId"]);
    // In the sample data the first escort is already in and the second is not.
    QCOMPARE(before.json()["escortPersons"][0]["checkedIn"], true);
    QCOMPARE(before.json()["escortPersons"][1]["checkedIn"], false);

    // Only the second escort.
    Reply r = m_s->api("POST", checkInOutPath(id), checkInBody(Json::array({escortRef(1)}), Json::array()), m_token);
    QCOMPARE(r.status, 200);
    // A check-in that prints labels returns the label's image path.
    QVERIFY(r.json()["labelAsset"]["defaultImagePath"].is_string());
    Json guest = m_s->lookup(m_token, Sample::party).json();
    QCOMPARE(guest["mainGuestCheckedIn"], false);
    QCOMPARE(guest["escortPersons"][1]["checkedIn"], true);
    QCOMPARE(guest["escortPersons"][1]["presentDates"][0]["checkinUser"]["fullName"], "Dana Demir");
    // 2 counts the first escort, already in, and the second, just checked in; the main guest is
    // still out.
    QCOMPARE(guest["checkinCount"], 2);

    // Checking in somebody who is in changes nothing and says so.
    r = m_s->api("POST", checkInOutPath(id), checkInBody(Json::array({escortRef(1)}), Json::array()), m_token);
    // A repeated check-in is refused with 409, and the refusal carries error and errorType as well
    // as the message.
    QCOMPARE(r.status, 409);
    QCOMPARE(r.json()["errorMessage"], "SCANNER.ERROR.GUEST_ALREADY_CHECKED_IN");
    QVERIFY(r.json().contains("error") && r.json().contains("errorType"));

    // Main guest in, first escort out, in one request.
    r = m_s->api("POST", checkInOutPath(id),
                 checkInBody(Json::array({mainGuestRef()}), Json::array({escortRef(0)})), m_token);
    QCOMPARE(r.status, 200);
    guest = m_s->lookup(m_token, Sample::party).json();
    QCOMPARE(guest["mainGuestCheckedIn"], true);
    QCOMPARE(guest["mainGuestCheckedOut"], false);
    QCOMPARE(guest["escortPersons"][0]["checkedOut"], true);
    const Json lea = guest["escortPersons"][0]["presentDates"][0];
    QVERIFY(lea["checkout"].is_number_integer());
    QCOMPARE(lea["checkoutUser"]["fullName"], "Dana Demir");
    // Still 2, the main guest and the second escort, while the first escort moved to
    // checkoutCount; the count follows who is in, not how many check-ins happened.
    QCOMPARE(guest["checkinCount"], 2);
    QCOMPARE(guest["checkoutCount"], 1);
    QCOMPARE(guest["status"], "APPEARED");

    // Checking out somebody who is out is refused.
    r = m_s->api("POST", checkInOutPath(id), checkInBody(Json::array(), Json::array({escortRef(0)})), m_token);
    QCOMPARE(r.status, 409);
    QCOMPARE(r.json()["errorMessage"], "SCANNER.ERROR.GUEST_NOT_CHECKED_IN");
}

void TstServerCheckin::automaticCheckOutTogglesPresence()
{
    const QString id = visitorOf(Sample::single);
    // The same body is posted three times and alternates the guest's presence: in, out, in.
    const Json body = checkInBody(Json::array({mainGuestRef()}), Json::array(), true);
    QCOMPARE(m_s->api("POST", checkInOutPath(id), body, m_token).status, 200);
    QCOMPARE(m_s->lookup(m_token, Sample::single).json()["checkinCount"], 1);
    const Reply out = m_s->api("POST", checkInOutPath(id), body, m_token);
    QCOMPARE(out.status, 200);
    // Checking out prints no label.
    QVERIFY(out.json()["labelAsset"].is_null());
    const Json guest = m_s->lookup(m_token, Sample::single).json();
    QCOMPARE(guest["mainGuestCheckedOut"], true);
    // One present-dates entry covers a check-in and the check-out after it; the next check-in adds
    // a second entry.
    QCOMPARE(guest["mainGuestPresentDates"].size(), 1u);
    QCOMPARE(m_s->api("POST", checkInOutPath(id), body, m_token).status, 200);
    QCOMPARE(m_s->lookup(m_token, Sample::single).json()["mainGuestPresentDates"].size(), 2u);
}

void TstServerCheckin::labelOfACheckInIsServedWithoutSignIn()
{
    const QString id = visitorOf(Sample::single);
    const Reply r = m_s->api("POST", checkInOutPath(id), checkInBody(Json::array({mainGuestRef()}), Json::array()), m_token);
    const QString path = fromStd(r.json()["labelAsset"]["defaultImagePath"]);
    // The path is relative, the same form send is given elsewhere in this file.
    QVERIFY(!path.startsWith(u'/'));
    // send is given no token, so the label is fetched without sign-in.
    const Reply label = m_s->send("GET", path);
    QCOMPARE(label.status, 200);
    // The body must start with the PDF marker and contain no HTML doctype; the 404 for an unknown
    // label, by contrast, is an HTML page.
    QVERIFY(label.body.startsWith("%PDF"));
    QVERIFY(!label.body.contains("doctype"));
    // A made-up address is not a document.
    const Reply unknown = m_s->send("GET", QStringLiteral("proxy/api/public/labels/made-up"));
    QCOMPARE(unknown.status, 404);
    QVERIFY(unknown.body.contains("doctype"));

    // Without "printLabels" there is no label.
    Json body = checkInBody(Json::array({escortRef(1)}), Json::array());
    // Overrides the field after checkInBody has built the body.
    body["printLabels"] = false;
    // The second escort of the party, who is still out in the fresh sample data.
    const Reply noLabel = m_s->api("POST", checkInOutPath(visitorOf(Sample::party)), body, m_token);
    QCOMPARE(noLabel.status, 200);
    QVERIFY(noLabel.json()["labelAsset"].is_null());
}

void TstServerCheckin::agreementsMustBeSignedFirst()
{
    Json guest = m_s->lookup(m_token, Sample::agreements).json();
    const QString id = fromStd(guest["visitorId"]);
    // Both agreements are still open, the first required and the second optional.
    QCOMPARE(guest["agreements"].size(), 2u);
    QCOMPARE(guest["agreements"][0]["id"], "agr-foto");
    QCOMPARE(guest["agreements"][0]["appearance"], "REQUIRED");
    QCOMPARE(guest["agreements"][1]["appearance"], "OPTIONAL");

    const Json in = Json::array({mainGuestRef()});
    // Without any answers the required agreement blocks the check-in.
    Reply r = m_s->api("POST", checkInOutPath(id), checkInBody(in, Json::array()), m_token);
    QCOMPARE(r.status, 409);
    QCOMPARE(r.json()["errorMessage"], "SCANNER.ERROR.AGREEMENTS_REQUIRED");

    // Declining the required agreement is a different refusal from not answering it.
    const Json declinedRequired = Json::array({{{"id", "agr-foto"}, {"status", "DECLINED"}, {"signature", nullptr}},
                                               {{"id", "agr-newsletter"}, {"status", "DECLINED"}, {"signature", nullptr}}});
    r = m_s->api("POST", checkInOutPath(id), checkInBody(in, Json::array(), false, declinedRequired), m_token);
    QCOMPARE(r.status, 409);
    QCOMPARE(r.json()["errorMessage"], "SCANNER.ERROR.REQUIRED_AGREEMENT_DECLINED");
    // A refused request stores none of its answers.
    QCOMPARE(m_s->lookup(m_token, Sample::agreements).json()["agreements"].size(), 2u);

    // This payload is refused with 400 and INVALID_SIGNATURE, while the rendered PNG below is
    // accepted.
    const Json badSignature = Json::array({{{"id", "agr-foto"}, {"status", "CONFIRMED"}, {"signature", "data:image/png;base64,AAAA"}}});
    r = m_s->api("POST", checkInOutPath(id), checkInBody(in, Json::array(), false, badSignature), m_token);
    QCOMPARE(r.status, 400);
    QCOMPARE(r.json()["errorType"], "INVALID_SIGNATURE");

    const Json signedAnswers = Json::array({{{"id", "agr-foto"}, {"status", "CONFIRMED"}, {"signature", toStd(signatureDataUrl())}},
                                            {{"id", "agr-newsletter"}, {"status", "DECLINED"}, {"signature", nullptr}}});
    r = m_s->api("POST", checkInOutPath(id), checkInBody(in, Json::array(), false, signedAnswers), m_token);
    QCOMPARE(r.status, 200);
    guest = m_s->lookup(m_token, Sample::agreements).json();
    // Once signed, no agreements are left open for the guest and the check-in has gone through.
    QCOMPARE(guest["agreements"].size(), 0u);
    QCOMPARE(guest["mainGuestCheckedIn"], true);
    // The signature is read straight from the database, to show the stored image is more than a
    // few bytes.
    QCOMPARE(m_s->server().database().scalar("SELECT length(signature) FROM guest_agreements WHERE agreement_id = 'agr-foto'")
                 .toInt() > 8, true);
}

void TstServerCheckin::valueCardCountsItsUses()
{
    const Json guest = m_s->lookup(m_token, Sample::valueCard).json();
    const QString id = fromStd(guest["visitorId"]);
    // A ticket check-in body carries only the type and the ticket id, with no person lists.
    const Json ticket{{"checkInType", "TICKET"}, {"ticketId", guest["ticket"]["id"]}};
    // Three uses count 1, 2 and 3 against maxCheckins 3, and each returns labelAsset as a plain
    // string rather than an object.
    for (int use = 1; use <= 3; ++use) {
        const Reply r = m_s->api("POST", checkInOutPath(id), ticket, m_token);
        QCOMPARE(r.status, 200);
        // The station takes the word "error" anywhere in this answer as a refusal.
        QVERIFY(!r.body.contains("error"));
        QCOMPARE(r.json()["checkinCount"], use);
        QCOMPARE(r.json()["maxCheckins"], 3);
        QVERIFY(r.json()["labelAsset"].is_string());
    }
    // A fourth use is over the limit and is refused with 409 and a translated message.
    const Reply used = m_s->api("POST", checkInOutPath(id), ticket, m_token);
    QCOMPARE(used.status, 409);
    QVERIFY(used.json().contains("errorType"));
    QVERIFY(used.json().contains("errorMessage"));
    verifyTranslated(used);

    // A ticket of somebody else, and no ticket at all.
    const QString other = visitorOf(Sample::single);
    // The value card's ticket id posted under another visitor gives 404, and so does an empty
    // ticket id.
    QCOMPARE(m_s->api("POST", checkInOutPath(other), ticket, m_token).status, 404);
    QCOMPARE(m_s->api("POST", checkInOutPath(id), Json{{"checkInType", "TICKET"}, {"ticketId", ""}}, m_token).status, 404);
}

void TstServerCheckin::refusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("persons");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorMessage");

    // A selection of the main guest alone, used by most rows.
    const QByteArray main = R"([{"mainGuest":true,"escortPerson":null,"escortPersonNumber":null}])";
    QTest::newRow("cancelled event") << Sample::cancelledEvent << main << 409 << "SCANNER.ERROR.EVENT_NOT_ACTIVE";
    QTest::newRow("event ended 8 days ago") << Sample::pastEvent << main << 409 << "SCANNER.ERROR.EVENT_CLOSED";
    QTest::newRow("guest declined") << Sample::declined << main << 409 << "SCANNER.ERROR.GUEST_DECLINED";
    // The party has two escorts, numbered 0 and 1, so number 2 is outside it.
    QTest::newRow("escort beyond the party") << Sample::party
        << QByteArray(R"([{"mainGuest":false,"escortPerson":true,"escortPersonNumber":2}])") << 400
        << "SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL";
    QTest::newRow("negative escort") << Sample::party
        << QByteArray(R"([{"mainGuest":false,"escortPerson":true,"escortPersonNumber":-1}])") << 400
        << "SCANNER.ERROR.NO_EXPLICIT_GUEST_IN_URL";
    QTest::newRow("nobody") << Sample::single << QByteArray("[]") << 400 << "SCANNER.ERROR.NO_SELECTION";
    // Dropping the closing bracket of one copy and the opening bracket of the other and joining
    // them with a comma gives an array with the same main-guest entry twice.
    QTest::newRow("same person twice") << Sample::single << main.left(main.size() - 1) + "," + main.mid(1) << 400
        << "SCANNER.ERROR.400";
}

void TstServerCheckin::refusals()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, persons);
    QFETCH(int, status);
    QFETCH(QString, errorMessage);

    // Even guests whose check-in is refused must be found by lookup.
    const QString id = visitorOf(code);
    QVERIFY(!id.isEmpty());
    // Snapshot taken before the post, so the counts can be compared afterwards.
    const Json before = m_s->lookup(m_token, code).json();
    const Json body = checkInBody(Json::parse(persons.toStdString()), Json::array());
    const Reply r = m_s->api("POST", checkInOutPath(id), body, m_token);
    QCOMPARE(r.status, status);
    QCOMPARE(fromStd(r.json()["errorMessage"]), errorMessage);
    QVERIFY(r.json()["error"].is_string());
    QVERIFY(r.json()["errorType"].is_string());
    verifyTranslated(r);
    // A refusal changes nobody.
    const Json after = m_s->lookup(m_token, code).json();
    QCOMPARE(after["checkinCount"], before["checkinCount"]);
    QCOMPARE(after["checkoutCount"], before["checkoutCount"]);
}

void TstServerCheckin::guestSearch_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("expected");

    // All six statuses, so that only the name filters the rows that use this list.
    const QStringList all{"CONFIRMED", "APPEARED", "OPEN", "ADDED", "INVITED", "DECLINED"};
    // Expected last names are listed sorted because the case sorts what it finds.
    QTest::newRow("everybody") << Sample::gala << "" << all
                               << QStringList{"Berger", "Braun", "Keller", "Lang", QStringLiteral("Müller"), "Roth", "Schulz", "Voss"};
    QTest::newRow("last name, any case") << Sample::gala << "kELLer" << all << QStringList{"Keller"};
    QTest::newRow("full name") << Sample::gala << "Helena Voss" << all << QStringList{"Voss"};
    QTest::newRow("company") << Sample::gala << "consulting" << all << QStringList{"Berger"};
    // Searching the first name Zoë finds the guest whose last name is Müller.
    QTest::newRow("umlaut") << Sample::gala << QStringLiteral("Zoë") << all << QStringList{QStringLiteral("Müller")};
    QTest::newRow("declined only") << Sample::gala << "" << QStringList{"DECLINED"} << QStringList{"Braun"};
    // A percent sign is matched as a plain character and so finds nobody.
    QTest::newRow("wildcards are letters") << Sample::gala << "%" << all << QStringList{};
    QTest::newRow("nobody") << Sample::gala << "Zzyzx" << all << QStringList{};
}

void TstServerCheckin::guestSearch()
{
    QFETCH(QString, event);
    QFETCH(QString, name);
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, expected);

    Json status = Json::array();
    for (const QString &s : statuses)
        status.push_back(toStd(s));
    const Reply r = m_s->api("POST", QStringLiteral("apiExtern/events/%1/visitors/search").arg(event),
                             Json{{"status", status}, {"name", toStd(name)}, {"paging", {{"perPage", 9999}}}}, m_token);
    QCOMPARE(r.status, 200);
    QStringList found;
    const Json answer = r.json();
    for (const Json &g : answer["items"]) {
        found << fromStd(g["userAccount"]["lastName"]);
        QVERIFY(g["id"].is_string());
        QVERIFY(g["visitorCount"].is_number_integer());
    }
    // Sorted so that this case does not depend on the server's order, which guestSearchOrder
    // checks.
    found.sort();
    QCOMPARE(found, expected);
}

void TstServerCheckin::guestSearchPages()
{
    const QString path = QStringLiteral("apiExtern/events/%1/visitors/search").arg(Sample::congress);
    // Without a status filter the congress has 200 guests, and total reports the same number.
    const Reply all = m_s->api("POST", path, Json{{"name", ""}, {"paging", {{"perPage", 9999}}}}, m_token);
    QCOMPARE(all.json()["items"].size(), 200u);
    QCOMPARE(all.json()["total"], 200);
    QSet<QString> seen;
    // Pages are numbered from 0; 200 distinct ids across four pages of 50 show the pages neither
    // overlap nor leave anyone out.
    for (int page = 0; page < 4; ++page) {
        const Reply r = m_s->api("POST", path, Json{{"name", ""}, {"paging", {{"perPage", 50}, {"page", page}}}}, m_token);
        const Json answer = r.json();
        for (const Json &g : answer["items"])
            seen.insert(fromStd(g["id"]));
    }
    QCOMPARE(seen.size(), 200);
    // Escorts come along with their guest.
    bool sawEscort = false;
    const Json everybody = all.json();
    for (const Json &g : everybody["items"])
        sawEscort |= !g["escortPersons"].empty();
    QVERIFY(sawEscort);
    // Another agency's event is not searchable.
    QCOMPARE(m_s->api("POST", QStringLiteral("apiExtern/events/ev-herbstforum/visitors/search"),
                      Json{{"name", ""}}, m_token).status, 404);
}

void TstServerCheckin::guestSearchOrder()
{
    // Last name, then first name, as SQLite's NOCASE compares them (ASCII letters folded,
    // everything else byte by byte), then the id; pages follow on from each other.
    auto key = [](const Json &g) {
        const Json &account = g["userAccount"];
        // Names are compared as lower-cased UTF-8 bytes; a name that is not a string becomes empty
        // and so sorts first.
        auto folded = [](const Json &v) { return v.is_string() ? QByteArray::fromStdString(v.get<std::string>()).toLower() : QByteArray(); };
        // The id breaks ties, and the tuples compare field by field in order.
        return std::make_tuple(folded(account["lastName"]), folded(account["firstName"]), QByteArray::fromStdString(g["id"].get<std::string>()));
    };
    const QString path = QStringLiteral("apiExtern/events/%1/visitors/search").arg(Sample::congress);
    const Json all = m_s->api("POST", path, Json{{"name", ""}, {"paging", {{"perPage", 9999}}}}, m_token).json();
    QCOMPARE(all["items"].size(), 200u);
    for (std::size_t i = 1; i < all["items"].size(); ++i)
        QVERIFY2(key(all["items"][i - 1]) <= key(all["items"][i]), qPrintable(QString::number(i)));
    const Json second = m_s->api("POST", path, Json{{"name", ""}, {"paging", {{"perPage", 50}, {"page", 1}}}}, m_token).json();
    QCOMPARE(second["items"].size(), 50u);
    // Page 1 of 50 must equal items 50 to 99 of the full list.
    for (std::size_t i = 0; i < 50; ++i)
        QCOMPARE(second["items"][i]["id"], all["items"][50 + i]["id"]);
}

void TstServerCheckin::writtenAnswersReadAsDumpWritesThem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    auto lookup = [](const QString &code) {
        // Builds the lookup body: the code's UTF-8 bytes in base64 under "data" and an empty
        // eventId, dumped as compact text.
        return QByteArray::fromStdString(Json{{"data", code.toUtf8().toBase64().toStdString()}, {"eventId", ""}}.dump());
    };
    const QString lookupPath = QStringLiteral("apiExtern/events/visitors/checkinInfos");
    QTest::newRow("search, large event") << QStringLiteral("apiExtern/events/%1/visitors/search").arg(Sample::congress)
                                         << QByteArray(R"({"name":"","paging":{"perPage":9999}})");
    QTest::newRow("search, gala") << QStringLiteral("apiExtern/events/%1/visitors/search").arg(Sample::gala)
                                  << QByteArray(R"({"name":""})");
    QTest::newRow("lookup, party") << lookupPath << lookup(Sample::party);
    QTest::newRow("lookup, VIP with a seat") << lookupPath << lookup(Sample::vip);
    QTest::newRow("lookup, three tickets") << lookupPath << lookup(Sample::threeTickets);
    QTest::newRow("lookup, value card") << lookupPath << lookup(Sample::valueCard);
    QTest::newRow("lookup, agreements") << lookupPath << lookup(Sample::agreements);
    QTest::newRow("lookup, umlauts") << lookupPath << lookup(Sample::umlaut);
}

void TstServerCheckin::writtenAnswersReadAsDumpWritesThem()
{
    // These answers are written as text directly; read back and dumped again they must come out
    // the same, byte for byte, or they would not be what the Json records always were.
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // Sent with send and explicit headers so that the request body goes out exactly as given.
    const Reply r = m_s->send("POST", path, body,
                              {{"Authorization", "Bearer " + m_token.toLatin1()}, {"Content-Type", "application/json"}});
    QCOMPARE(r.status, 200);
    const Json parsed = Json::parse(r.body.constBegin(), r.body.constEnd());
    // The reply is parsed and dumped again with the default compact settings, which must give back
    // the same bytes, e.g. the 250.0 price and non-ASCII letters written as UTF-8.
    QCOMPARE(QByteArray::fromStdString(parsed.dump()), r.body);
}

// Creates the application and runs every private slot, with init before each case.
QTEST_MAIN(TstServerCheckin)
#include "tst_server_checkin.moc"
