/*
 * Tests for the guest search page: row titles and sort texts built from a guest's account fields,
 * the stable sort order, the record behind a row, when searches are sent, how stale, failed or
 * late answers are handled, and the navigation on a tap or on the event button. Pure helpers parse
 * canned entries with the same reader the service uses. Page tests build a World (locator,
 * logging, saved token), choose event ev-9 in SearchModel, and register answers for its search URL
 * on the fake client. They observe the traffic through searchedNames, with settle waiting for a
 * given number of requests.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "modules/guest_search/guest_search_row.h"
#include "modules/guest_search/search_event_selector_button_state.h"
#include "pages/guest_search_page.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "states/search_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Must agree with the event id in searchUrl. With another id, the requests would go to an address
// that has no registered answer and that searchedNames does not count.
const QString eventId = QStringLiteral("ev-9");
const QString searchUrl = productionBaseAddress() + QStringLiteral("apiExtern/events/ev-9/visitors/search");
// The fallback text handed to the row helpers; the tests expect this key back unchanged.
const QString withoutName = QStringLiteral("SCANNER.GUEST_WITHOUT_NAME");

// Guests from the entries of a search answer, as the service reads them.
QList<Guest> guestsOf(const QByteArray &entries)
{
    return GuestSearchResult::read("{\"items\":[" + entries + "]}").items;
}

Guest guestOf(const QByteArray &entry)
{
    // Takes the first parsed guest, so the entry must yield at least one guest for at(0) to be
    // valid.
    return guestsOf(entry).at(0);
}

HttpResponse answer(const QByteArray &entries)
{
    // A 200 answer with a JSON content type. Its total is always 0, whatever the number of
    // entries.
    return HttpResponse{200, {{"content-type", "application/json"}}, "{\"items\":[" + entries + "],\"total\":0}"};
}

// The search page's world: the station's services, signed in, the HTTP client a double.
struct World
{
    World()
    {
        env.setupLocator();
        env.startLogging();
        AuthToken token{QStringLiteral("tok"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
    }
    FakeHttpClient &http() { return env.http(); }
    // The name of each search request sent so far.
    QStringList searchedNames()
    {
        QStringList names;
        for (const HttpRequest &request : http().requests)
            if (request.url == searchUrl)
                names.append(QString::fromStdString(decodeJsonBody(*request.body)["name"].get<std::string>()));
        return names;
    }
    TestEnvironment env;
};

QStringList titles(GuestSearchPageState &page)
{
    QStringList list;
    // Reads titles through the page's result model, in the order the rows are shown.
    for (int i = 0; i < page.results()->rowCount(); ++i)
        list.append(page.results()->rowAt(i).title);
    return list;
}

// Lets started searches run until nothing is under way any more.
void settle(World &world, int expectedRequests)
{
    // Polls until the expected number of searches has gone out. The short wait then lets the
    // answer to the last one be read before the page is inspected.
    QTRY_COMPARE(world.searchedNames().size(), expectedRequests);
    QTest::qWait(20);
}
} // namespace

class TestGuestSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The row title falls back from the names to the e-mail address, the company and the
    // "without name" text; the sort text has no company step.
    void namesAndSortTexts_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sortText");
        // The title joins first and last name with one space, and the sort text is the same.
        QTest::newRow("first and last name") << QByteArray(R"({"userAccount":{"firstName":"Anna","lastName":"Berger","email":"a@x"}})")
                                             << "Anna Berger" << "Anna Berger";
        QTest::newRow("last name only") << QByteArray(R"({"userAccount":{"lastName":"Berger"}})") << "Berger" << "Berger";
        // Blanks around a name are trimmed, and an empty last name adds nothing.
        QTest::newRow("first name with blanks") << QByteArray(R"({"userAccount":{"firstName":" Anna ","lastName":""}})") << "Anna" << "Anna";
        QTest::newRow("e-mail only") << QByteArray(R"({"userAccount":{"email":"gast@example.invalid"}})") << "gast@example.invalid"
                                     << "gast@example.invalid";
        // The title falls back to the company, but the sort text skips the company and takes the
        // e-mail, here empty.
        QTest::newRow("company only: title by company, sorted by empty e-mail")
            << QByteArray(R"({"userAccount":{"company":"ACME","email":""}})") << "ACME" << "";
        // Without an e-mail key, the sort text falls through to the "without name" text instead of
        // an empty one, unlike the previous row.
        QTest::newRow("company without e-mail key") << QByteArray(R"({"userAccount":{"company":"ACME"}})") << "ACME" << withoutName;
        QTest::newRow("empty names fall through") << QByteArray(R"({"userAccount":{"firstName":"","lastName":"","email":"e@x"}})") << "e@x"
                                                  << "e@x";
        QTest::newRow("nothing at all") << QByteArray(R"({"userAccount":{}})") << withoutName << withoutName;
        // An absent account and a null account are treated alike.
        QTest::newRow("no user account") << QByteArray(R"({"id":"v"})") << withoutName << withoutName;
        QTest::newRow("user account null") << QByteArray(R"({"userAccount":null})") << withoutName << withoutName;
    }
    void namesAndSortTexts()
    {
        QFETCH(QByteArray, entry);
        const Guest guest = guestOf(entry);
        QTEST(GuestSearchRow::displayName(guest, withoutName), "title");
        QTEST(GuestSearchRow::sortText(guest, withoutName), "sortText");
    }

    // Code unit by code unit: upper case before lower case, "Ä" after "z"; equal texts keep the
    // server's order.
    void sortOrder_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QStringList>("ids");
        // Code units decide: "Z" (U+005A) comes before "a" (U+0061), so Zoe's id 2 is first.
        QTest::newRow("Zoe before anna") << QByteArray(R"({"id":"1","userAccount":{"firstName":"anna"}},{"id":"2","userAccount":{"firstName":"Zoe"}})")
                                         << QStringList{"2", "1"};
        // "Ä" is U+00C4, above "z" (U+007A), so "Ärger" sorts after "zeta".
        QTest::newRow("umlaut after z") << QByteArray(R"({"id":"1","userAccount":{"firstName":"Ärger"}},{"id":"2","userAccount":{"firstName":"zeta"}})")
                                        << QStringList{"2", "1"};
        // The sort text begins with the first name, so "Ben Zorn" comes first, then "Max Adler"
        // before "Max Zorn".
        QTest::newRow("by first name, then last") << QByteArray(R"({"id":"1","userAccount":{"firstName":"Max","lastName":"Zorn"}},)"
                                                                R"({"id":"2","userAccount":{"firstName":"Max","lastName":"Adler"}},)"
                                                                R"({"id":"3","userAccount":{"firstName":"Ben","lastName":"Zorn"}})")
                                                  << QStringList{"3", "2", "1"};
        // The company-only guest's sort text is the empty e-mail, which sorts before any non-empty
        // text.
        QTest::newRow("company-only guest sorts by its empty e-mail, first")
            << QByteArray(R"({"id":"1","userAccount":{"firstName":"Anna"}},{"id":"2","userAccount":{"company":"ZZZ","email":""}})")
            << QStringList{"2", "1"};
        // Guests 2 and 4 have no account and sort as "SCANNER.GUEST_WITHOUT_NAME". "Kim" begins
        // with "K", below "S", so both Kims come first. The sort is stable, so 1 stays before 3
        // and 2 before 4.
        QTest::newRow("equal texts keep their order") << QByteArray(R"({"id":"1","userAccount":{"firstName":"Kim"}},{"id":"2"},)"
                                                                    R"({"id":"3","userAccount":{"firstName":"Kim"}},{"id":"4"})")
                                                      << QStringList{"1", "3", "2", "4"};
    }
    void sortOrder()
    {
        QFETCH(QByteArray, entries);
        QList<Guest> guests = guestsOf(entries);
        GuestSearchRow::sortBySortText(guests, withoutName);
        QStringList ids;
        for (const Guest &guest : guests)
            ids.append(*guest.id);
        QTEST(ids, "ids");
    }

    void rowRecord()
    {
        World world;
        const StyleConfig palette = getIt<ThemeModel>().config();
        // The identity lookup makes every text its own key, so the expected strings read as keys.
        const GuestSearchRow::Context context{palette, GuestSearchRow::Texts::from([](const QString &key) { return key; })};
        const Guest vip = guestOf(R"({"id":"v-1","vip":true,"status":"APPEARED","visitorCount":3,"checkinCount":1,"userAccount":{"firstName":"Helena"}})");
        // The second argument is the row position: position 0 gets backgroundListItem and position
        // 1 gets the plain background, as checked below.
        const GuestSearchRow first = GuestSearchRow::build(vip, 0, context);
        QCOMPARE(first.visitorId, QStringLiteral("v-1"));
        QCOMPARE(first.title, QStringLiteral("Helena"));
        QVERIFY(first.vip);
        QCOMPARE(first.status, QStringLiteral("APPEARED"));
        // The counts text is "/ <visitor key>: <n> / <check-in key>: <n>".
        QCOMPARE(first.counts, QStringLiteral("/ GUEST.VISITOR_COUNT: 3 / GUEST.CHECK_IN_COUNT: 1"));
        QCOMPARE(first.background, palette.backgroundListItem);
        QCOMPARE(first.crownColor, QColor::fromRgba(0xFFFFEB3B));
        QCOMPARE(first.arrowColor, QColor::fromRgba(0xFF00C853));

        const GuestSearchRow second = GuestSearchRow::build(guestOf(R"({"id":"v-2"})"), 1, context);
        QVERIFY(!second.vip);
        QCOMPARE(second.status, QStringLiteral("GUEST.NO_STATUS"));
        // Absent counts are shown as a dash, and an absent status as GUEST.NO_STATUS.
        QCOMPARE(second.counts, QStringLiteral("/ GUEST.VISITOR_COUNT: – / GUEST.CHECK_IN_COUNT: –"));
        QCOMPARE(second.background, palette.background);
    }

    void noEventNoRequest()
    {
        World world;
        GuestSearchPageState page;
        // Without a chosen event, loadGuests sends nothing and explains why in the empty text.
        waitTask(page.loadGuests());
        QVERIFY(world.http().requests.isEmpty());
        QVERIFY(page.empty());
        QCOMPARE(page.emptyText(), QStringLiteral("SEARCH.NO_EVENT_SELECTED"));
        // Setting a search text while no event is chosen still sends nothing. The wait lets any
        // queued reaction run first.
        getIt<SearchModel>().setSearchText(QStringLiteral("Anna"));
        QTest::qWait(20);
        QVERIFY(world.http().requests.isEmpty());
    }

    // A search runs when the page opens, when the event or the submitted text is set, on submit
    // and on reset, once each; typing and the event's name alone run none.
    void searchTriggers()
    {
        World world;
        SearchModel &model = getIt<SearchModel>();
        // The event and text are set before the page exists. The page picks up "Ber" as its field
        // text and searches once when it opens.
        model.setEventId(eventId);
        model.setSearchText(QStringLiteral("Ber"));
        world.http().on("POST", searchUrl, answer(R"({"id":"v-1","userAccount":{"firstName":"Anna","lastName":"Berger"}})"));

        GuestSearchPageState page;
        QCOMPARE(page.fieldText(), QStringLiteral("Ber"));
        settle(world, 1);
        QCOMPARE(world.searchedNames(), QStringList{"Ber"});
        QCOMPARE(titles(page), QStringList{"Anna Berger"});
        QCOMPARE(page.emptyText(), QStringLiteral("SEARCH.NO_GUEST_FOUND"));

        // Typing and a new event name alone send no search; the count stays at 1.
        page.setFieldText(QStringLiteral("Keller"));
        model.setEventName(QStringLiteral("Gala"));
        QTest::qWait(20);
        QCOMPARE(world.searchedNames().size(), 1);

        // Submit copies the field text into the model's searchText and searches with it.
        page.submit(page.fieldText());
        settle(world, 2);
        QCOMPARE(model.searchText(), QStringLiteral("Keller"));

        // The event chosen again: the field shows the submitted text and the search runs with it.
        page.setFieldText(QStringLiteral("typed, not submitted"));
        // Setting the same id again still triggers a search and puts the submitted text back in
        // the field, dropping the unsubmitted typing.
        model.setEventId(QStringLiteral("ev-9"));
        settle(world, 3);
        QCOMPARE(page.fieldText(), QStringLiteral("Keller"));

        // Reset clears both the field and the model text, then searches with an empty name.
        page.reset();
        settle(world, 4);
        QCOMPARE(page.fieldText(), QString());
        QCOMPARE(model.searchText(), QString());
        QCOMPARE(world.searchedNames(), (QStringList{"Ber", "Keller", "Keller", ""}));
        QVERIFY(logText().contains(QStringLiteral("[GuestSearchPage]: onResetButtonPressed()")));
        QVERIFY(logText().contains(QStringLiteral("[GuestSearchPage]: loadGuests(): Search: ")));
    }

    // Two searches under way, the answers arriving in the other order: the list shows the newer
    // search's guests, and the older answer is dropped.
    void latestSearchWins()
    {
        World world;
        getIt<SearchModel>().setEventId(eventId);
        // Two answers for one URL. The test expects the first to go to the opening search and the
        // second to the submitted one.
        world.http().on("POST", searchUrl, answer(R"({"id":"a","userAccount":{"firstName":"Old"}})"));
        world.http().on("POST", searchUrl, answer(R"({"id":"b","userAccount":{"firstName":"New"}})"));
        // Holds the opening search so its "Old" answer stays back until released.
        world.http().holdNext();
        GuestSearchPageState page;
        QTRY_COMPARE(world.http().heldCount(), 1);

        // The newer search is answered at once and fills the list.
        page.submit(QStringLiteral("New"));
        QTRY_COMPARE(titles(page), QStringList{"New"});
        QVERIFY(world.http().releaseHeld());
        // The older answer has come in and been read.
        QTRY_VERIFY(logText().contains(QStringLiteral(R"(Body: {"items":[{"id":"a")")));
        QTest::qWait(20);
        // After the older answer is read, the list still shows the newer search's guest.
        QCOMPARE(titles(page), QStringList{"New"});
        QVERIFY(logText().contains(QStringLiteral("loadGuests(): a newer search is under way, dropping the result for: ")));
    }

    // Whatever comes back, the page shows a list or nothing, and never fails.
    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("failed");
        // A body without items counts as a failure and logs an error, like an error answer,
        // non-JSON or an empty body.
        QTest::newRow("no items") << QByteArray(R"({"total":3})") << QStringList() << true;
        QTest::newRow("error answer") << QByteArray(R"({"errorType":"FORBIDDEN","errorMessage":"no"})") << QStringList() << true;
        QTest::newRow("not JSON") << QByteArray("<html>Bad Gateway</html>") << QStringList() << true;
        QTest::newRow("empty body") << QByteArray() << QStringList() << true;
        // Every guest here sorts as the "without name" text (the company one has no e-mail key).
        // The stable sort therefore keeps the order 1, 2, 3, 4, and only guest 3 shows the company
        // as its title.
        QTest::newRow("guests without names or account")
            << QByteArray(R"({"items":[{"id":"1","userAccount":{}},{"id":"2"},{"id":"3","userAccount":{"company":"ACME"}},{}]})")
            << QStringList{withoutName, withoutName, "ACME", withoutName} << false;
    }
    void badAnswers()
    {
        QFETCH(QByteArray, body);
        World world;
        getIt<SearchModel>().setEventId(eventId);
        world.http().on("POST", searchUrl, HttpResponse{200, {}, body});
        GuestSearchPageState page;
        // After the opening search settles, an explicit loadGuests is waited to its end, so the
        // log checks follow a finished load.
        settle(world, 1);
        waitTask(page.loadGuests());
        QTEST(titles(page), "titles");
        QFETCH(bool, failed);
        // A failed read writes both the error line and the exception line; a good one writes
        // neither.
        QCOMPARE(logText().contains(QStringLiteral("[GuestSearchPage]: loadGuests(): Error loading guests")), failed);
        QCOMPARE(logText().contains(QStringLiteral("[GuestSearchPage]: loadGuests(): Ex: ")), failed);
    }

    void unreachableServerGivesEmptyList()
    {
        World world;
        getIt<SearchModel>().setEventId(eventId);
        world.http().on("POST", searchUrl, answer(R"({"id":"v-1"})"));
        GuestSearchPageState page;
        settle(world, 1);
        QCOMPARE(page.results()->rowCount(), 1);
        // After a successful list, a network failure empties the list instead of keeping the old
        // rows.
        world.http().failWith(QStringLiteral("connection refused"));
        waitTask(page.loadGuests());
        QVERIFY(page.empty());
        QVERIFY(logText().contains(QStringLiteral("loadGuests(): Ex: NetworkException: connection refused")));
    }

    // A server that does not answer leaves the notice up; closing the page meanwhile is safe,
    // and an answer that comes after that is dropped.
    void answerAfterThePageClosed()
    {
        World world;
        getIt<SearchModel>().setEventId(eventId);
        world.http().on("POST", searchUrl, answer(R"({"id":"v-1"})"));
        world.http().holdNext();
        // Held in a unique_ptr so the page can be destroyed while its search is still held.
        auto page = std::make_unique<GuestSearchPageState>();
        QTRY_COMPARE(world.http().heldCount(), 1);
        QTest::qWait(20);
        QVERIFY(page->empty());
        // This reset destroys the page itself, not its search text.
        page.reset();
        QVERIFY(world.http().releaseHeld());
        // The log line shows that the late answer still reached the page's handler and was dropped
        // there.
        QTRY_VERIFY(logText().contains(QStringLiteral("loadGuests(): the page was closed, dropping the result for: ")));
    }

    void tapOpensTheGuestsDetails()
    {
        World world;
        getIt<SearchModel>().setEventId(eventId);
        world.http().on("POST", searchUrl, answer(R"({"id":"v-2","userAccount":{"firstName":"Zoe"}},{"id":"v-1","userAccount":{"firstName":"anna"}},{"userAccount":{"firstName":"Bert"}})"));
        GuestSearchPageState page;
        settle(world, 1);
        // Rows are sorted by code unit: "Bert", "Zoe", then "anna". Row 2 is therefore anna (v-1),
        // and row 0 is Bert, who has no id.
        QCOMPARE(titles(page), (QStringList{"Bert", "Zoe", "anna"}));
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        page.openGuest(2);
        page.openGuest(0); // without id: nothing to open
        QCOMPARE(pushes.size(), 1);
        // One push to the details route, carrying the visitor id of the tapped row.
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/details"));
        QCOMPARE(pushes.at(0).at(1).toString(), QStringLiteral("v-1"));
    }

    void eventButton()
    {
        World world;
        SearchEventSelectorButtonState button;
        QSignalSpy changes(&button, &SearchEventSelectorButtonState::labelChanged);
        // With no event chosen, the label is the select-event key. With an id but no name it shows
        // EVENT.NO_NAME, and with a name it shows the name.
        QCOMPARE(button.label(), QStringLiteral("SEARCH.SELECT_EVENT_BUTTON"));
        getIt<SearchModel>().setEventId(eventId);
        QCOMPARE(button.label(), QStringLiteral("EVENT.NO_NAME"));
        getIt<SearchModel>().setEventName(QStringLiteral("Sommergala"));
        QCOMPARE(button.label(), QStringLiteral("Sommergala"));
        // Two label changes are signalled: one for the id and one for the name.
        QCOMPARE(changes.size(), 2);

        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        // Pressing pushes the search event selector route with the current event id and true as
        // its third argument.
        button.pressed();
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/search-event-selector"));
        QCOMPARE(pushes.at(0).at(1).toString(), eventId);
        QCOMPARE(pushes.at(0).at(2).toBool(), true);
    }
};

// Builds the application object and runs each private slot of the class as a test.
QTEST_MAIN(TestGuestSearch)
#include "tst_guest_search.moc"
