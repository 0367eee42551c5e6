/*
 * Walks a signed-in station through guest search against the reference server: the search page
 * with no event, the event selector, a name search and a tap on a result. Controls are found by
 * walking the visual item tree by object name, and results are checked through the page state, the
 * search model and the router. Screenshots are taken only after the navigator has finished its
 * transition. The last step is confirmed by a spy on the navigation service's push signal.
 */
#include "di/locator.h"
#include "modules/guest_search/guest_search_list_model.h"
#include "pages/event_selector_page.h"
#include "pages/guest_search_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/auth_service.h"
#include "states/router_model.h"
#include "states/search_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Items by name in the visual tree (a Repeater's and a ListView's rows are not QObject children
// of the window).
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    // Depth-first, with each parent before its descendants; the walk enters hidden items too, but
    // isVisible reflects hidden ancestors, so nothing under a hidden item is returned.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        found += itemsNamed(child, name);
    }
    return found;
}

QQuickItem *rowShowing(QQuickItem *root, const char *rowName, const char *textName, const QString &text)
{
    // Returns the first visible row holding a label whose text equals the given text exactly, or
    // nullptr, which the absence checks below rely on.
    for (QQuickItem *row : itemsNamed(root, QString::fromLatin1(rowName)))
        for (QQuickItem *label : itemsNamed(row, QString::fromLatin1(textName)))
            if (label->property("text").toString() == text)
                return row;
    return nullptr;
}
} // namespace

// Finding a guest at the door: the search event chosen through the event selector, a name
// searched in the large sample event, the guest opened, all against the reference server.
class TestE2eSearch : public QObject
{
    Q_OBJECT
private:
    ReferenceServer _server;
    std::unique_ptr<TestEnvironment> _env;
    std::unique_ptr<StationWindow> _station;
    QQuickWindow *_window = nullptr;

    QQuickItem *visible(const char *name) const
    {
        const QList<QQuickItem *> items = itemsNamed(_window->contentItem(), QString::fromLatin1(name));
        // Takes the last match in tree order when several visible items share the name, and
        // nullptr when none does.
        return items.isEmpty() ? nullptr : items.last();
    }
    void click(QQuickItem *target) const
    {
        // A lookup that found nothing fails here instead of clicking a null item.
        QVERIFY(target);
        _station->click(target);
    }
    // Until the screen change has faded in.
    void settleNavigator() const
    {
        auto *navigator = _window->findChild<QQuickItem *>(QStringLiteral("navigator"));
        QVERIFY(navigator);
        // Polls until the navigator's busy property is false, then waits a little longer before
        // any screenshot.
        QTRY_VERIFY(!navigator->property("busy").toBool());
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        _env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
        _env->setupLocator();
        _env->startLogging();
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        const HttpResponse answer = waitTask(getIt<AuthService>().authenticateWithPw(
            QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"), QString()));
        QCOMPARE(answer.statusCode, 200);

        _station = std::make_unique<StationWindow>();
        _window = _station->window;
        QVERIFY(_window);
        _window->resize(600, 900);
        QTRY_VERIFY_WITH_TIMEOUT(visible("navSearch"), 20000);
    }

    void chooseEventSearchAndOpenAGuest()
    {
        // The search page, no event chosen yet: no search, the call to choose one.
        click(visible("navSearch"));
        QTRY_VERIFY(_window->findChild<GuestSearchPageState *>());
        QTRY_COMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/search"));
        QTRY_VERIFY(visible("emptyNotice"));
        settleNavigator();
        QVERIFY(!_station->save(QStringLiteral("e2e-search-no-event")).isEmpty());

        // The event selector lists the account's usable events; the large event is chosen.
        click(visible("eventButton"));
        QTRY_VERIFY_WITH_TIMEOUT(rowShowing(_window->contentItem(), "eventRow", "eventTitle", QStringLiteral("Fachkongress Nord")), 20000);
        settleNavigator();
        // These events must be left out of the selector; rowShowing returning nullptr proves each
        // one is absent among the visible rows.
        QVERIFY(!rowShowing(_window->contentItem(), "eventRow", "eventTitle", QStringLiteral("Vorpremiere (intern)")));
        QVERIFY(!rowShowing(_window->contentItem(), "eventRow", "eventTitle", QStringLiteral("Winterball")));
        QVERIFY(!rowShowing(_window->contentItem(), "eventRow", "eventTitle", QStringLiteral("Frühjahrsempfang")));
        QVERIFY(!_station->save(QStringLiteral("e2e-event-selector")).isEmpty());
        click(rowShowing(_window->contentItem(), "eventRow", "eventTitle", QStringLiteral("Fachkongress Nord")));
        QTRY_COMPARE(getIt<SearchModel>().eventId(), QStringLiteral("ev-fachkongress"));
        QCOMPARE(getIt<SearchModel>().eventName(), QStringLiteral("Fachkongress Nord"));

        // Back on the search page: the whole event, then a name typed and submitted.
        QPointer<GuestSearchPageState> page = _window->findChild<GuestSearchPageState *>();
        QVERIFY(page);
        // More than 100 rows shows that the unfiltered event is listed; after the search, the
        // count must fall between 1 and 99.
        QTRY_VERIFY_WITH_TIMEOUT(page->results()->rowCount() > 100, 20000);
        settleNavigator();
        QQuickItem *field = visible("searchBar")->findChild<QQuickItem *>(QStringLiteral("input"));
        QVERIFY(field);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        _station->type(QStringLiteral("Schmidt"));
        QTest::keyClick(_window, Qt::Key_Return);
        QTRY_COMPARE(getIt<SearchModel>().searchText(), QStringLiteral("Schmidt"));
        QTRY_VERIFY_WITH_TIMEOUT(page->results()->rowCount() > 0 && page->results()->rowCount() < 100, 20000);
        // Every remaining row's title must contain the searched name, and the offending title is
        // printed on failure.
        for (int i = 0; i < page->results()->rowCount(); ++i)
            QVERIFY2(page->results()->rowAt(i).title.contains(QStringLiteral("Schmidt")), qPrintable(page->results()->rowAt(i).title));
        QVERIFY(!_station->save(QStringLiteral("e2e-search-results")).isEmpty());

        // A tap on the first row asks for the guest's details.
        const GuestSearchRow first = page->results()->rowAt(0);
        // The spy is attached before the click so that the push signal is not missed.
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        QQuickItem *row = nullptr;
        // Delegates are matched by the visitor id of the row they carry rather than by position;
        // if several match, the last one wins.
        for (QQuickItem *candidate : itemsNamed(_window->contentItem(), QStringLiteral("guestRow")))
            if (candidate->property("row").value<GuestSearchRow>().visitorId == first.visitorId)
                row = candidate;
        click(row);
        // Exactly one push is expected, carrying the route and the first row's visitor id.
        QTRY_COMPARE(pushes.size(), 1);
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/details"));
        QCOMPARE(pushes.at(0).at(1).toString(), first.visitorId);
        QVERIFY(!first.visitorId.isEmpty());
        QTRY_COMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/details"));
    }
};

QTEST_MAIN(TestE2eSearch)
#include "tst_e2e_search.moc"
