/*
 * UI tests for the guest search page and the event selector page, each run in a real QML window
 * with canned HTTP answers and saved screenshots. Every test first builds a World, which sets up
 * the locator, stores an auth token, loads German texts and picks the light theme. Only after that
 * are getIt calls made, routes registered on the fake HTTP client and the window created. host()
 * wraps a page's QML in an ApplicationWindow, and the helpers below walk the visual tree by
 * objectName to find rows, marks and notices. Search state reaches the page through SearchModel,
 * and taps are observed as NavigationService push signals.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "modules/guest_search/guest_search_list_model.h"
#include "pages/event_selector_page.h"
#include "pages/guest_search_page.h"
#include "qml_window.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/search_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// The search route the fake client answers; the tests set the event id to ev-9, so the page's POST
// goes to this address.
const QString searchUrl = productionBaseAddress() + QStringLiteral("apiExtern/events/ev-9/visitors/search");
const QString eventsUrl = productionBaseAddress() + QStringLiteral("apiExtern/events/search");

// Builds a complete QML document: the imports, a 480×800 ApplicationWindow on the theme's
// background colour, and the page text placed inside it, e.g. host("GuestSearchPage { ... }").
QByteArray host(const char *page)
{
    return QByteArray("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                      "ApplicationWindow { width: 480; height: 800; visible: true; color: Theme.palette.background\n  ")
           + page + "\n}\n";
}

// Guests of a large event: first names from a short list, every 7th a VIP, a few without names.
QByteArray guestEntries(int count)
{
    // Names are picked by index: guest 5 gets first[15 % 10] = Felix and last[(35 / 3) % 10] =
    // last[1] = Keller. Both indices repeat every 30 guests, so guests 0 and 30 are both Anna
    // Berger and names are not unique in a long list.
    static const char *const first[] = {"Anna", "Ben", "Clara", "David", "Elif", "Felix", "Greta", "Hannes", "Ida", "Jonas"};
    static const char *const last[] = {"Berger", "Keller", "Lang", "Müller", "Ott", "Roth", "Schulz", "Voss", "Wagner", "Zimmer"};
    static const char *const statuses[] = {"CONFIRMED", "APPEARED", "OPEN", "INVITED"};
    QByteArray entries;
    for (int i = 0; i < count; ++i) {
        // A comma goes before every entry but the first, so the result can be placed straight
        // between the brackets of an items array.
        if (i)
            entries += ',';
        QByteArray account;
        // Guests whose index is 3 or 4 modulo 50 get no name: 3 has only a company and a null
        // e-mail, 4 an empty account. Among 2000 guests that makes 80 such entries.
        if (i % 50 == 3)
            account = R"({"company":"Nordlicht GmbH","email":null})";
        else if (i % 50 == 4)
            account = "{}";
        else
            account = QByteArray(R"({"firstName":")") + first[(i * 3) % 10] + R"(","lastName":")" + last[(i * 7 / 3) % 10] + R"("})";
        // Each field follows from the index: guest 0 is a VIP with status CONFIRMED, one visitor
        // and no check-in; guest 5 is not a VIP, is APPEARED, has three visitors (1 + 5 % 3) and
        // one check-in (5 % 2).
        entries += QByteArray(R"({"id":"v-)") + QByteArray::number(i) + R"(","vip":)" + (i % 7 == 0 ? "true" : "false")
                   + R"(,"status":")" + statuses[i % 4] + R"(","visitorCount":)" + QByteArray::number(1 + i % 3)
                   + R"(,"checkinCount":)" + QByteArray::number(i % 2) + R"(,"userAccount":)" + account + "}";
    }
    return entries;
}

// Per-test setup. The constructor's order matters because the token and the tables are stored
// through services that are reachable only after setupLocator.
struct World
{
    World()
    {
        env.setupLocator();
        // The token expires 36000 seconds (ten hours) from now; waitTask blocks until it is saved,
        // so it is in store before any page is built.
        AuthToken token{QStringLiteral("tok"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
        // The German table the reference server ships, so the screens show their real texts.
        QFile table(QStringLiteral(QUORVEL_SOURCE_DIR "/server/data/translations/de.json"));
        // If the file cannot be opened, the table is left as it was. The tests compare texts
        // through translated(), which reads the same service, so their expectations follow
        // whatever table is loaded.
        if (table.open(QIODevice::ReadOnly))
            getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), decodeJsonBody(table.readAll()));
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
    }
    // Gives the tests the fake HTTP client through env.http(); one World lives for the length of
    // one test.
    TestEnvironment env;
};

// Looks a key up in the current table, e.g. translated("FORMS.LOADING"), so expected texts come
// from the same table the page uses.
QString translated(const char *key)
{
    return getIt<LocalizationService>().translate(QString::fromLatin1(key));
}

// The delegates the list has made; a virtualised list makes about a screenful.
QList<QQuickItem *> delegates(QQuickItem *list)
{
    QList<QQuickItem *> made;
    // Only direct children of the list's contentItem are looked at, and hidden ones are skipped,
    // so a row that exists but is not shown does not count.
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems())
        if (child->isVisible() && child->objectName() == u"guestRow")
            made.append(child);
    return made;
}

// Items by name in the visual tree (a Repeater's delegates are not QObject children of the window).
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    // Depth-first: a matching item is added before its own children are searched, and the search
    // goes on below every item whatever its name.
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        found += itemsNamed(child, name);
    }
    return found;
}

QQuickItem *delegateTitled(QQuickItem *list, const QString &title)
{
    // Searches each shown row's QObject descendants named guestTitle and returns the first row
    // whose text equals the title, or nullptr. Because names repeat, any row with that title is a
    // match.
    for (QQuickItem *item : delegates(list))
        for (QQuickItem *text : item->findChildren<QQuickItem *>(QStringLiteral("guestTitle")))
            if (text->property("text").toString() == title)
                return item;
    return nullptr;
}
} // namespace

class TestSearchPagesUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The style is set once, before any test builds a QML engine, so every window's controls use
    // Material.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // Two thousand guests: a screenful of rows is made, the list scrolls to the last guest, a
    // tap opens the guest's details. Light and dark.
    void searchWithResults()
    {
        // The model is filled and the route registered before the window exists, so the page's
        // first search already has the event, the text "a" and 2000 guests to find.
        World world;
        SearchModel &model = getIt<SearchModel>();
        model.setEventId(QStringLiteral("ev-9"));
        model.setEventName(QStringLiteral("Fachkongress Nord"));
        model.setSearchText(QStringLiteral("a"));
        world.env.http().on("POST", searchUrl, HttpResponse{200, {}, "{\"items\":[" + guestEntries(2000) + "]}"});

        QmlWindow window(host("GuestSearchPage { objectName: \"page\"; anchors.fill: parent }"));
        QVERIFY(window.window);
        QVERIFY(QTest::qWaitForWindowExposed(window.view()));
        auto *list = window.find("searchResults");
        QVERIFY(list);
        // A count of 2000 shows the whole answer reached the list. Fewer than 40 made rows then
        // shows the list creates delegates only around the visible area.
        QTRY_COMPARE(list->property("count").toInt(), 2000);
        QTRY_VERIFY(!delegates(list).isEmpty());
        QVERIFY2(delegates(list).size() < 40, qPrintable(QString::number(delegates(list).size())));
        QVERIFY(!window.find("emptyNotice")->isVisible());
        QCOMPARE(window.find("searchBar")->property("text").toString(), QStringLiteral("a"));
        // The page's head is in view above the first row.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QVERIFY(!window.save(QStringLiteral("search-results-light")).isEmpty());

        // The list's first row is on the screen.
        auto *page = window.view()->findChild<GuestSearchPageState *>();
        QVERIFY(page);
        const GuestSearchRow first = page->results()->rowAt(0);
        QVERIFY(delegateTitled(list, first.title));

        // The 50 ms wait gives the window a chance to repaint in the dark palette before the shot.
        // Light is set again so the later shots match the first.
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        QTest::qWait(50);
        QVERIFY(!window.save(QStringLiteral("search-results-dark")).isEmpty());
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));

        // positionViewAtEnd is invoked through the meta-object because the list is a QML item. The
        // wait retries until a row showing guest 1999's title has been made.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        const GuestSearchRow last = page->results()->rowAt(1999);
        QTRY_VERIFY(delegateTitled(list, last.title));
        // After the jump, the number of made rows must still stay under 40, so the list did not
        // create rows for everything it scrolled past.
        QVERIFY2(delegates(list).size() < 40, qPrintable(QString::number(delegates(list).size())));
        QVERIFY(!window.save(QStringLiteral("search-results-end")).isEmpty());

        // The spy is made before the click so the push signal the tap raises is recorded.
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        QQuickItem *lastRow = nullptr;
        // The row is picked by visitorId rather than by title, because guests 30 apart share the
        // last guest's name.
        for (QQuickItem *item : delegates(list))
            if (item->property("row").value<GuestSearchRow>().visitorId == last.visitorId)
                lastRow = item;
        QVERIFY(lastRow);
        window.click(lastRow);
        QTRY_COMPARE(pushes.size(), 1);
        // The first signal argument is the route, the second the visitor id handed to the details
        // page.
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/details"));
        QCOMPARE(pushes.at(0).at(1).toString(), last.visitorId);
    }

    // The bar's button follows the search on view, not the typing: "Anna" typed without Enter
    // and the magnifier pressed searches "Anna"; then the button clears it.
    void searchBarButtonFollowsTheSearch()
    {
        World world;
        SearchModel &model = getIt<SearchModel>();
        model.setEventId(QStringLiteral("ev-9"));
        world.env.http().on("POST", searchUrl, HttpResponse{200, {}, "{\"items\":[" + guestEntries(3) + "]}"});
        QmlWindow window(host("GuestSearchPage { objectName: \"page\"; anchors.fill: parent }"));
        QVERIFY(QTest::qWaitForWindowExposed(window.view()));
        QQuickItem *bar = window.find("searchBar");
        QVERIFY(bar);
        // The bar exposes its text field through the textField property; the QML input inside it,
        // named input, is what takes focus and keys.
        auto *field = bar->property("textField").value<QQuickItem *>()->findChild<QQuickItem *>(QStringLiteral("input"));
        QVERIFY(field);
        window.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        window.type(QStringLiteral("Anna"));
        // The bar's text follows the typing at once, while the model's search text is only checked
        // after the submit button is pressed.
        QCOMPARE(bar->property("text").toString(), QStringLiteral("Anna"));
        QVERIFY(window.find("searchSubmit"));

        window.click(window.find("searchSubmit"));
        QTRY_COMPARE(model.searchText(), QStringLiteral("Anna"));
        QCOMPARE(bar->property("text").toString(), QStringLiteral("Anna"));
        // After a search, QTRY_VERIFY retries until find returns the clear button in place of the
        // submit button.
        QTRY_VERIFY(window.find("searchClear"));

        window.click(window.find("searchClear"));
        // Clearing empties both the model's search text and the bar, and the submit button comes
        // back.
        QTRY_COMPARE(model.searchText(), QString());
        QCOMPARE(bar->property("text").toString(), QString());
        QTRY_VERIFY(window.find("searchSubmit"));
    }

    // The two notices: no event chosen, and no guest found.
    void emptyStates()
    {
        World world;
        // The route answers an empty list, so once an event is chosen the page searches and finds
        // nobody.
        world.env.http().on("POST", searchUrl, HttpResponse{200, {}, R"({"items":[]})"});
        QmlWindow window(host("GuestSearchPage { objectName: \"page\"; anchors.fill: parent }"));
        QVERIFY(QTest::qWaitForWindowExposed(window.view()));
        auto *notice = window.find("emptyNotice");
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->property("text").toString(), translated("SEARCH.NO_EVENT_SELECTED"));
        auto *eventButton = window.find("eventButton");
        QCOMPARE(eventButton->property("label").toString(), translated("SEARCH.SELECT_EVENT_BUTTON"));
        // No request has been made while no event is chosen.
        QVERIFY(world.env.http().requests.isEmpty());
        QVERIFY(!window.save(QStringLiteral("search-no-event")).isEmpty());

        // Setting the id and the name leads to one search, after which the notice switches its
        // text and the event button shows the event's name.
        getIt<SearchModel>().setEventId(QStringLiteral("ev-9"));
        getIt<SearchModel>().setEventName(QStringLiteral("Fachkongress Nord"));
        QTRY_COMPARE(notice->property("text").toString(), translated("SEARCH.NO_GUEST_FOUND"));
        QTRY_COMPARE(world.env.http().requests.size(), 1);
        QCOMPARE(eventButton->property("label").toString(), QStringLiteral("Fachkongress Nord"));
        QVERIFY(notice->isVisible());
        QVERIFY(!window.save(QStringLiteral("search-no-guest")).isEmpty());

        // The dark shot is taken last; World sets light again at the start of every test.
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        QTest::qWait(50);
        QVERIFY(!window.save(QStringLiteral("search-no-guest-dark")).isEmpty());
    }

    // Runs eventSelector once per theme.
    void eventSelector_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void eventSelector()
    {
        QFETCH(QString, theme);
        World world;
        getIt<ThemeModel>().setThemeMode(theme);
        // Times are in milliseconds since the epoch: hour is 3 600 000, so both dated events run
        // from two hours ago to six hours from now.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 hour = 3600 * 1000;
        // Five events are served: two dated around now, one without dates, one with OFFLINE
        // visibility and one without a name. The page is expected to show four of them.
        world.env.http().on("POST", eventsUrl,
                            HttpResponse{200, {},
                                         QString::fromUtf8(R"j({"items":[)j"
                                                        R"j({"id":"ev-1","displayName":"Sommergala","status":"OK","visibility":"ONLINE","useDate":true,"startDate":%1,"endDate":%2},)j"
                                                        R"j({"id":"ev-9","displayName":"Fachkongress Nord","status":"OK","visibility":"ONLINE","useDate":true,"startDate":%1,"endDate":%2},)j"
                                                        R"j({"id":"ev-3","displayName":"Dauerausstellung Stadtgeschichte","status":"OK","visibility":"ONLINE","useDate":false},)j"
                                                        R"j({"id":"ev-4","displayName":"Vorpremiere (intern)","status":"OK","visibility":"OFFLINE"},)j"
                                                        R"j({"id":"ev-5","status":"OK","useDate":false}]})j")
                                             .arg(now - 2 * hour)
                                             .arg(now + 6 * hour)
                                             .toUtf8()});
        // The argument names ev-9, one of the served events, and exactly one currentMark is
        // expected among the drawn items.
        QmlWindow window(host("EventSelectorPage { objectName: \"page\"; anchors.fill: parent; selector: CustomAuthRouterState.Search; argument: \"ev-9\" }"));
        QVERIFY(QTest::qWaitForWindowExposed(window.view()));
        auto *state = window.view()->findChild<EventSelectorPageState *>();
        QVERIFY(state);
        QTRY_VERIFY(state->loaded());
        // The state's rows and the drawn eventRow items must both number four; the drawn ones are
        // found by walking the visual tree with itemsNamed.
        QCOMPARE(state->rows().size(), 4);
        QTRY_COMPARE(itemsNamed(window.view()->contentItem(), QStringLiteral("eventRow")).size(), 4);
        QCOMPARE(itemsNamed(window.view()->contentItem(), QStringLiteral("currentMark")).size(), 1);
        QVERIFY(!window.find("emptyNotice")->isVisible());
        QVERIFY(!window.save(QStringLiteral("event-selector-") + theme).isEmpty());

        // Filtered to nothing: no notice, the no-event row stays.
        state->submit(QStringLiteral("xyz"));
        QTRY_COMPARE(itemsNamed(window.view()->contentItem(), QStringLiteral("eventRow")).size(), 0);
        QVERIFY(window.find("noEventRow")->isVisible());
        QVERIFY(!window.find("emptyNotice")->isVisible());
    }

    // holdNext keeps the next HTTP answer back, so the event list stays in its loading state while
    // the checks run.
    void eventSelectorWhileLoading()
    {
        World world;
        world.env.http().holdNext();
        // With the Settings selector and an empty argument, one currentMark is still expected
        // while nothing has loaded.
        QmlWindow window(host("EventSelectorPage { objectName: \"page\"; anchors.fill: parent; selector: CustomAuthRouterState.Settings; argument: \"\" }"));
        QVERIFY(QTest::qWaitForWindowExposed(window.view()));
        auto *notice = window.find("emptyNotice");
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->property("text").toString(), translated("FORMS.LOADING"));
        QCOMPARE(itemsNamed(window.view()->contentItem(), QStringLiteral("currentMark")).size(), 1);
        QVERIFY(!window.save(QStringLiteral("event-selector-loading")).isEmpty());
    }
};

QTEST_MAIN(TestSearchPagesUi)
#include "tst_search_pages_ui.moc"
