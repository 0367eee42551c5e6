/*
 * Tests for the signed-in router: for each named route, CustomAuthRouterState decides the page,
 * the recorded route, the navigation-bar flag and the transition, and it emits push, replaceAll
 * and pop for a view to apply. Station plays that view: it keeps a history of route names and
 * calls setDepth and navigatorReady so the router learns about the navigator once its sign-in
 * status is known. Each test builds a fresh locator through TestEnvironment, then stores a token
 * and sets kiosk mode before the router is made. Requests go through NavigationService, which
 * retries while no navigator is attached, and RouterModel holds the current route that
 * CustomNavbarState turns into a tab index.
 */
#include "di/locator.h"
#include "modules/routing/custom_auth_router_state.h"
#include "modules/routing/custom_navbar_state.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/auth_service.h"
#include "states/kiosk_model.h"
#include "states/router_model.h"
#include "fake_http_client.h"
#include "memory_key_value_store.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>
#include <memory>

namespace {
using Status = CustomAuthRouterState::Status;

// With true, saves a token that expires 36000 s from now and waits for the save, so the router
// finds it; with false, nothing is stored and the fresh store leaves the router signed out.
void storeToken(bool valid)
{
    if (!valid)
        return;
    AuthToken token{QStringLiteral("acc"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
    waitTask(getIt<AuthTokenService>().saveAuthToken(token));
}

// The router with a stand-in for its StackView: the history as a list of route names.
struct Station
{
    // Order matters: the locator must exist before the token and kiosk flag are written, and both
    // must be in place before the router is made, because its first decision depends on them.
    explicit Station(bool signedIn, bool kiosk = false)
    {
        env.setupLocator();
        storeToken(signedIn);
        getIt<KioskModel>().setEnabled(kiosk);
        router = std::make_unique<CustomAuthRouterState>();
        // push appends and replaceAll clears first; both report the new depth, so the router's
        // canPop follows the list size.
        QObject::connect(router.get(), &CustomAuthRouterState::push, [this](const RouteDecision &d) { shown(d, false); });
        QObject::connect(router.get(), &CustomAuthRouterState::replaceAll, [this](const RouteDecision &d) { shown(d, true); });
        QObject::connect(router.get(), &CustomAuthRouterState::pop, [this] {
            // Drops the top route and reports the smaller depth.
            history.removeLast();
            router->setDepth(int(history.size()));
        });
        // The view creates its navigator once the status is known.
        QObject::connect(router.get(), &CustomAuthRouterState::statusChanged, [this] {
            // Any known status makes the navigator ready; a return to Unknown wipes the history,
            // so ready() stays false until a page for the new status has been shown.
            if (router->status() != Status::Unknown)
                router->navigatorReady();
            else
                history.clear();
        });
    }
    void shown(const RouteDecision &d, bool replace)
    {
        if (replace)
            history.clear();
        history.append(d.route);
        // Keeps only the last path segment of the page URL, for example "CheckInPage.qml" from a
        // URL ending in that file name.
        pages.append(d.page.toString().section(QLatin1Char('/'), -1));
        router->setDepth(int(history.size()));
    }
    // Tests wait on this with QTRY_VERIFY because the first page is shown only after the status
    // has been decided.
    bool ready() const { return router->status() != Status::Unknown && !history.isEmpty(); }

    // Declared before router, so the environment is built first and destroyed after the router.
    TestEnvironment env;
    std::unique_ptr<CustomAuthRouterState> router;
    QStringList history;
    QStringList pages;
};

// The route recorded in RouterModel, which can differ from the route shown: in kiosk mode "/"
// shows check-in but records "/kiosk".
QString current()
{
    return getIt<RouterModel>().currentRoute();
}
} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row holds the starting sign-in and kiosk state, the requested route and argument, and
    // the expected page file, recorded route, navigation-bar flag and transition.
    void routeTable_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("currentRoute");
        QTest::addColumn<bool>("navbar");
        QTest::addColumn<CustomAuthRouterState::Transition>("transition");
        using T = CustomAuthRouterState::Transition;
        const QVariant none;
        const QVariant text(QStringLiteral("v-1"));
        // Signed out, every route ends on the login page, recorded as "/login".
        QTest::newRow("signed out: /settings") << false << false << "/settings" << none << "LoginPage.qml" << "/login" << false << T::Fade;
        QTest::newRow("signed out: /") << false << false << "/" << none << "LoginPage.qml" << "/login" << false << T::Fade;
        QTest::newRow("signed in: /login") << true << false << "/login" << none << "LoginPage.qml" << "/login" << false << T::Fade;
        QTest::newRow("/") << true << false << "/" << none << "CheckInPage.qml" << "/" << true << T::Fade;
        QTest::newRow("/menu") << true << false << "/menu" << none << "MenuPage.qml" << "/menu" << true << T::Fade;
        QTest::newRow("/search") << true << false << "/search" << none << "GuestSearchPage.qml" << "/search" << true << T::Fade;
        QTest::newRow("/details with text") << true << false << "/details" << text << "GuestDetailsPage.qml" << "/details" << true << T::Fade;
        // /details needs a text argument; a missing one or a number both lead to the error page,
        // recorded as "/error" and shown without the bar.
        QTest::newRow("/details without") << true << false << "/details" << none << "ErrorPage.qml" << "/error" << false << T::Fade;
        QTest::newRow("/details with a number") << true << false << "/details" << QVariant(42) << "ErrorPage.qml" << "/error" << false << T::Fade;
        QTest::newRow("/more with text") << true << false << "/more" << text << "GuestWebDetailsPage.qml" << "/more" << true << T::Fade;
        QTest::newRow("/more without") << true << false << "/more" << none << "ErrorPage.qml" << "/error" << false << T::Fade;
        // Settings is the only route in the table that slides up; every other route fades.
        QTest::newRow("/settings slides up") << true << false << "/settings" << none << "SettingsPage.qml" << "/settings" << false << T::SlideUp;
        // The search selector opens even with an empty text argument, while the settings selector
        // without any argument fails.
        QTest::newRow("/search-event-selector") << true << false << "/search-event-selector" << QVariant(QString()) << "EventSelectorPage.qml"
                                                << "/search-event-selector" << false << T::Fade;
        QTest::newRow("/settings-event-selector") << true << false << "/settings-event-selector" << text << "EventSelectorPage.qml"
                                                  << "/settings-event-selector" << false << T::Fade;
        QTest::newRow("/settings-event-selector without") << true << false << "/settings-event-selector" << none << "ErrorPage.qml" << "/error"
                                                          << false << T::Fade;
        QTest::newRow("/account-selector") << true << false << "/account-selector" << text << "AccountSelectorPage.qml" << "/account-selector"
                                           << false << T::Fade;
        QTest::newRow("/silent-print-settings") << true << false << "/silent-print-settings" << none << "SilentPrintSettingsPage.qml"
                                                << "/silent-print-settings" << false << T::Fade;
        QTest::newRow("/kiosk") << true << false << "/kiosk" << none << "KioskPage.qml" << "/kiosk" << false << T::Fade;
        QTest::newRow("/nfc-writer") << true << false << "/nfc-writer" << none << "NfcWriterPage.qml" << "/nfc-writer" << false << T::Fade;
        QTest::newRow("/brother-config") << true << false << "/brother-config" << none << "BrotherConfigPage.qml" << "/brother-config"
                                         << false << T::Fade;
        QTest::newRow("unknown") << true << false << "/nowhere" << none << "ErrorPage.qml" << "/error" << false << T::Fade;
        // With the kiosk flag set, "/" still shows check-in and an unknown route still shows the
        // error page, but both record "/kiosk".
        QTest::newRow("kiosk mark: / records /kiosk") << true << true << "/" << none << "CheckInPage.qml" << "/kiosk" << true << T::Fade;
        QTest::newRow("kiosk mark: unknown records /kiosk") << true << true << "/nowhere" << none << "ErrorPage.qml" << "/kiosk" << false
                                                            << T::Fade;
        QTest::newRow("kiosk mark: /login still logs in") << true << true << "/login" << none << "LoginPage.qml" << "/login" << false << T::Fade;
        // A signed-out start wins over the kiosk flag: the login page is shown.
        QTest::newRow("kiosk mark, signed out") << false << true << "/kiosk" << none << "LoginPage.qml" << "/login" << false << T::Fade;
    }
    void routeTable()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, kiosk);
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        Station station(signedIn, kiosk);
        // Waits for the start-up page, so status and kioskMark are settled before a decision is
        // requested.
        QTRY_VERIFY(station.ready());
        QCOMPARE(station.router->status(), signedIn ? Status::SignedIn : Status::SignedOut);
        QCOMPARE(station.router->kioskMark(), kiosk);

        // Calls generateRoute directly, without emitting signals; the current() check shows that
        // it still records the route in RouterModel.
        const RouteDecision d = station.router->generateRoute(route, argument);
        QTEST(d.page.toString().section(QLatin1Char('/'), -1), "page");
        QTEST(current(), "currentRoute");
        QTEST(d.navbar, "navbar");
        QTEST(d.transition, "transition");
        // Only pages with the navigation bar are checked for passing the argument on as the
        // "argument" property.
        if (d.navbar && argument.isValid())
            QCOMPARE(d.properties.value(QStringLiteral("argument")), argument);
        // Each event selector route makes its own choice.
        if (d.page.fileName() == u"EventSelectorPage.qml") {
            const auto selector = route == u"/search-event-selector" ? CustomAuthRouterState::EventSelector::Search
                                                                     : CustomAuthRouterState::EventSelector::Settings;
            // Compared as an int because the property holds the enum's numeric value.
            QCOMPARE(d.properties.value(QStringLiteral("selector")).toInt(), int(selector));
        }
    }

    // The router starts Unknown and shows /login for a signed-out start; each auth event sends it
    // back through Unknown, where Station clears the history, before it settles with a
    // single-entry history.
    void startsAtSlashAndFollowsSignInEvents()
    {
        Station station(false);
        QCOMPARE(station.router->status(), Status::Unknown);
        QTRY_VERIFY(station.ready());
        QCOMPARE(station.history, QStringList{QStringLiteral("/login")});

        // Signed in meanwhile: the event sends the station through the spinner to a new history.
        storeToken(true);
        getIt<AuthService>().triggerAuthEvent(true);
        QTRY_COMPARE(station.router->status(), Status::Unknown);
        QTRY_VERIFY(station.ready());
        QCOMPARE(station.history, QStringList{QStringLiteral("/")});
        QCOMPARE(station.pages.last(), QStringLiteral("CheckInPage.qml"));

        // Deep in the history, a sign-out ends on the login screen with no way back.
        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/menu"));
        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/settings"));
        // "/" plus two pushes gives three entries before the sign-out.
        QCOMPARE(station.history.size(), 3);
        getIt<AuthService>().triggerAuthEvent(false);
        QTRY_COMPARE(station.router->status(), Status::Unknown);
        QTRY_VERIFY(station.ready());
        QCOMPARE(station.history, QStringList{QStringLiteral("/login")});
        // False because Station reported a depth of 1 after the replacement.
        QVERIFY(!station.router->canPop());
    }

    void kioskModeAtCreationOpensTheKiosk()
    {
        // Signed in with the kiosk flag set; no ready() wait is used here, the history check below
        // retries instead.
        Station station(true, true);
        // The request made at creation waits (retries) until the navigator exists.
        QTRY_COMPARE(station.history, QStringList{QStringLiteral("/kiosk")});
        QCOMPARE(current(), QStringLiteral("/kiosk"));
        // Leaving through the PIN asks for "/": the check-in screen, still recorded as "/kiosk".
        getIt<NavigationService>().navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
        QCOMPARE(station.history, QStringList{QStringLiteral("/")});
        QCOMPARE(current(), QStringLiteral("/kiosk"));
    }

    // The locked kiosk is the only screen, whatever happens to the sign-in: a router rebuilt with
    // a token near its end renews it; a sign-in that cannot be renewed, a sign-out or a request
    // for the login page still shows the kiosk (whose scans then get the red card).
    void lockedKioskNeverShowsTheLogin_data()
    {
        // refreshStatus is what the fake server answers to the token refresh; 200 renews the
        // token, 401 leaves the router signed out.
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<Status>("status");
        QTest::newRow("renewed") << 200 << Status::SignedIn;
        QTest::newRow("gone") << 401 << Status::SignedOut;
    }
    void lockedKioskNeverShowsTheLogin()
    {
        QFETCH(int, refreshStatus);
        QFETCH(Status, status);
        // Uses its own router rather than Station: this history follows only replaceAll and push,
        // with no setDepth and no clearing on Unknown.
        TestEnvironment env;
        env.setupLocator();
        // Half an hour left: not enough to count as signed in.
        waitTask(getIt<AuthTokenService>().saveAuthToken(
            AuthToken{QStringLiteral("acc"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(1800)}));
        // Only the refresh endpoint is answered; the body is the same in both rows, so the status
        // code alone decides the outcome.
        env.http().on("POST", productionBaseAddress() + QStringLiteral("auth/oauth/token"),
                      HttpResponse{refreshStatus, {}, R"({"access_token":"new","refresh_token":"r2","expires_in":36000})"});
        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("2468"));
        // Enabled, given a PIN and locked, all before the router exists.
        getIt<KioskModel>().setLocked(true);

        QStringList history;
        auto router = std::make_unique<CustomAuthRouterState>();
        QObject::connect(router.get(), &CustomAuthRouterState::replaceAll, [&](const RouteDecision &d) { history = {d.route}; });
        QObject::connect(router.get(), &CustomAuthRouterState::push, [&](const RouteDecision &d) { history.append(d.route); });
        QObject::connect(router.get(), &CustomAuthRouterState::statusChanged, [&] {
            if (router->status() != Status::Unknown)
                router->navigatorReady();
        });
        QTRY_COMPARE(router->status(), status);
        QCOMPARE(history, QStringList{QStringLiteral("/kiosk")});
        QCOMPARE(current(), QStringLiteral("/kiosk"));
        // After a 401 the stored token is gone and reads back with an empty access token.
        QCOMPARE(waitTask(getIt<AuthTokenService>().getAuthToken()).accessToken,
                 refreshStatus == 200 ? QStringLiteral("new") : QString());

        // Neither a replace-all to the login page nor a push to settings changes the locked
        // history.
        getIt<NavigationService>().navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/login"));
        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/settings"));
        QCOMPARE(history, QStringList{QStringLiteral("/kiosk")});

        // Since this history is not cleared on Unknown, the last check shows only that nothing
        // other than /kiosk replaced it after the sign-out.
        getIt<AuthService>().triggerAuthEvent(false);
        QTRY_COMPARE(router->status(), Status::SignedOut);
        QTRY_COMPARE(history, QStringList{QStringLiteral("/kiosk")});
    }

    // Without a navigator, a request is retried up to maxRetries times, retryDelayMs apart, and
    // the counter then stays at maxRetries.
    void navigationWithoutNavigatorRetriesFiveTimes()
    {
        TestEnvironment env;
        env.setupLocator();
        NavigationService &nav = getIt<NavigationService>();
        nav.navigateToNamedRoute(QStringLiteral("/menu"));
        // QTRY waits until the counter reaches its limit.
        QTRY_COMPARE(nav.retryCounter(), NavigationService::maxRetries);
        QTest::qWait(NavigationService::retryDelayMs * 2); // the fifth retry runs and gives up
        // Used up: a later request logs and does not retry; the counter stays.
        nav.navigateBack();
        QCOMPARE(nav.retryCounter(), NavigationService::maxRetries);

        // A navigator that appears during the retries receives the request once, and any
        // successful navigation resets the counter.
        struct Recorder : Navigator
        {
            QStringList calls;
            void pushRoute(const QString &r, const QVariant &a) override { calls << QStringLiteral("push ") + r + QLatin1Char(' ') + a.toString(); }
            void replaceAllRoutes(const QString &r) override { calls << QStringLiteral("replace ") + r; }
            // Reporting no page to pop makes navigateBack replace the whole history with "/"
            // instead of popping.
            bool canPop() const override { return false; }
            void popRoute() override { calls << QStringLiteral("pop"); }
            void showConfirmDialogue(std::function<void()>) override { calls << QStringLiteral("confirm"); }
        } recorder;
        nav.attachNavigator(&recorder);
        nav.navigateBack(); // only one screen: start over at "/"
        QCOMPARE(nav.retryCounter(), 0);
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("replace /")});
        nav.detachNavigator(&recorder);

        // Detached again, so this request starts retrying with a count of 1; attaching during the
        // retries lets the next retry deliver it.
        nav.navigateToNamedRoute(QStringLiteral("/details"), QStringLiteral("v-9"));
        QCOMPARE(nav.retryCounter(), 1);
        nav.attachNavigator(&recorder);
        // Two calls: the earlier replace plus this push, with route and argument joined by spaces.
        QTRY_COMPARE(recorder.calls.size(), 2);
        QCOMPARE(recorder.calls.last(), QStringLiteral("push /details v-9"));
        QCOMPARE(nav.retryCounter(), 0);
        nav.detachNavigator(&recorder);
    }

    // With setDetailActionExecuted(false), leaving details asks for confirmation only on a
    // replace-all; pushing a screen and going back do not ask. A refusal drops the request, and an
    // acceptance carries it out and leaves the flag true.
    void leavingDetailsAsksOnce()
    {
        Station station(true);
        QTRY_VERIFY(station.ready());
        NavigationService &nav = getIt<NavigationService>();
        int asked = 0;
        connect(station.router.get(), &CustomAuthRouterState::confirmDialogueRequested, this, [&] { ++asked; });

        nav.navigateToNamedRoute(QStringLiteral("/details"), QStringLiteral("v-1"));
        getIt<RouterModel>().setDetailActionExecuted(false);
        // Putting a screen on top and going back never ask.
        nav.navigateToNamedRoute(QStringLiteral("/more"), QStringLiteral("v-1"));
        nav.navigateBack();
        QCOMPARE(asked, 0);
        QCOMPARE(current(), QString()); // after going back: the navigation bar marks check-in
        QCOMPARE(CustomNavbarState::indexForRoute(current()), 1);

        // Set back to /details by hand because going back left the route empty, so the next
        // replace-all counts as leaving details.
        getIt<RouterModel>().setCurrentRoute(QStringLiteral("/details"));
        nav.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
        QCOMPARE(asked, 1);
        // Still "/" and "/details": the replacement waits for the dialogue's answer.
        QCOMPARE(station.history.size(), 2); // nothing happened yet
        station.router->confirmDialogueAnswered(false);
        QCOMPARE(station.history.size(), 2);

        nav.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/menu"));
        QCOMPARE(asked, 2);
        // Accepting carries out the stored replacement, so only /menu remains.
        station.router->confirmDialogueAnswered(true);
        QCOMPARE(station.history, QStringList{QStringLiteral("/menu")});
        QVERIFY(getIt<RouterModel>().detailActionExecuted());
    }

    // Tab indices: search 0, check-in 1, menu 2; details, web details and the empty route after
    // going back all mark check-in.
    void navbarMarksItsEntry_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("index");
        QTest::newRow("search") << "/search" << 0;
        QTest::newRow("menu") << "/menu" << 2;
        QTest::newRow("check-in") << "/" << 1;
        QTest::newRow("details") << "/details" << 1;
        QTest::newRow("web details") << "/more" << 1;
        QTest::newRow("after going back") << "" << 1;
    }
    void navbarMarksItsEntry()
    {
        QFETCH(QString, route);
        TestEnvironment env;
        env.setupLocator();
        CustomNavbarState navbar;
        // /menu is set first, so in every row except the menu one the route under test is a
        // change.
        getIt<RouterModel>().setCurrentRoute(QStringLiteral("/menu"));
        getIt<RouterModel>().setCurrentRoute(route);
        QTEST(navbar.currentIndex(), "index");
    }

    // "More" pushes /menu on top of "/"; check-in then replaces the whole history with "/" alone.
    void checkInFromMenuClearsTheHistory()
    {
        Station station(true);
        QTRY_VERIFY(station.ready());
        CustomNavbarState navbar;
        navbar.onMorePressed();
        QCOMPARE(station.history, (QStringList{QStringLiteral("/"), QStringLiteral("/menu")}));
        navbar.onCheckinPressed();
        QCOMPARE(station.history, QStringList{QStringLiteral("/")});
    }

    // Choosing an event in the settings selector returns to "/" and stores the id under the client
    // card key; the cleared name is then checked under the scanner key.
    void eventSelectorsStoreTheChoice()
    {
        Station station(true);
        QTRY_VERIFY(station.ready());
        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/settings-event-selector"), QString());
        station.router->eventSelected(CustomAuthRouterState::EventSelector::Settings, QStringLiteral("e-7"), QStringLiteral("Gala"));
        QCOMPARE(station.history, QStringList{QStringLiteral("/")});
        QCOMPARE(env().store().getString(QStringLiteral("client_card_guest_attribution_event_id")), QStringLiteral("e-7"));
        // No id: both cleared, also in the store.
        getIt<NavigationService>().navigateToNamedRoute(QStringLiteral("/settings-event-selector"), QStringLiteral("e-7"));
        station.router->eventSelected(CustomAuthRouterState::EventSelector::Settings, QString(), QStringLiteral("Gala"));
        QCOMPARE(env().store().getString(QStringLiteral("scanner_guest_attribution_event_name")), QString());
    }

private:
    // Reaches the KeyValueStore registered in the locator and casts it to MemoryKeyValueStore,
    // which requires the test environment to register that type.
    struct EnvAccess
    {
        MemoryKeyValueStore &store() { return static_cast<MemoryKeyValueStore &>(getIt<KeyValueStore>()); }
    };
    // Returns a new stateless helper on each call; each call reads the locator of whichever
    // environment is set up at that moment.
    static EnvAccess env() { return {}; }
};

// Creates the application object and runs every slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestRouter)
#include "tst_router.moc"
