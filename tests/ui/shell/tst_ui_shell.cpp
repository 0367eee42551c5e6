/*
 * UI tests for the application shell: the login page, single controls, the error and offline
 * pages, and the router with its navigator. Each test makes a UiStation, which points a network
 * test environment at a FakeServer, sets up the locator and loads a small German table. It then
 * makes a Screen, which wraps one QML snippet in a 720×900 window. The station must exist before
 * the screen, because the QML reaches services through the locator. The tests drive the window
 * with clicks, keys and service calls, and check page states, item properties, server requests and
 * the navigator's depth.
 */
#include "di/locator.h"
#include "fake_server.h"
#include "memory_key_value_store.h"
#include "modules/routing/custom_auth_router_state.h"
#include "pages/login_page.h"
#include "platform/tls_trust.h"
#include "quorvel_scanner.h"
#include "services/local/auth_token_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include "qml_window.h"
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// One page in a window of its own, on a fresh engine.
struct Screen : QmlWindow
{
    // The content goes inside the ApplicationWindow's braces, so it may be a page, a Column of
    // controls or a bare handler such as Component.onCompleted.
    explicit Screen(const QString &content)
        : QmlWindow(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                                      "ApplicationWindow { width: 720; height: 900; visible: true; color: Theme.palette.background; ")
                    + content.toUtf8() + " }")
    {
    }
    // Returns the QML input inside the named form field, or nullptr when no item has that name.
    QQuickItem *input(const char *field) const
    {
        QQuickItem *item = find(field);
        return item ? item->findChild<QQuickItem *>(QStringLiteral("input")) : nullptr;
    }
};

struct UiStation
{
    // useServer comes before setupLocator; the login page later reports this server's baseUrl as
    // its server.
    UiStation()
        : env(TestEnvironment::Http::Network)
    {
        env.useServer(server);
        env.setupLocator();
        // Only the keys these tests read are in the table; the login button's "Bestätigen" label
        // comes from LOGIN.SUBMIT_BUTTON.
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), parseJson(QStringLiteral(R"({
            "LOGIN": {"EMAIL_FIELD": "E-Mail", "PASSWORD_FIELD": "Passwort", "SERVER_FIELD": "Server", "TFA_FIELD": "Code",
                      "LOGIN_BUTTON": "Anmelden", "SUBMIT_BUTTON": "Bestätigen", "BACK_BUTTON": "Zurück",
                      "PASSWORD_FORGOTTEN_BUTTON": "Passwort vergessen?"},
            "NAVIGATION": {"ERROR_PAGE_TITLE": "Fehler", "ERROR_PAGE_MESSAGE": "Diese Seite gibt es nicht.",
                           "ERROR_PAGE_BACK_BUTTON": "Zum Check-in"}})")));
    }
    // Declared before env, so the server is built first and destroyed after the environment.
    FakeServer server;
    TestEnvironment env;
};
} // namespace

class TestUiShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loginKeysAndScreenshots()
    {
        UiStation station;
        // Every token request gets a 400 with tfa_required, which is what moves the login to its
        // code step.
        station.server.on("POST", QStringLiteral("auth/oauth/token"), FakeResponse::json(400, R"({"error":"tfa_required"})"));
        Screen screen(QStringLiteral("LoginPage { anchors.fill: parent }"));
        QVERIFY(screen.window);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        auto *login = screen.window->findChild<LoginPageState *>();
        QVERIFY(login);
        // The login page starts with the fake server's address as its server.
        QTRY_COMPARE(login->server(), station.server.baseUrl());

        // Enter in the e-mail field does nothing.
        screen.click(screen.input("emailField"));
        screen.type(QStringLiteral("tfa@quorvel.example"));
        QTest::keyClick(screen.window.get(), Qt::Key_Return);
        QCOMPARE(login->email(), QStringLiteral("tfa@quorvel.example"));
        // The 100 ms wait gives a stray request time to reach the server before the count of zero
        // is checked.
        QTest::qWait(100);
        QCOMPARE(station.server.requests().size(), 0);
        screen.save(QStringLiteral("login-light"));

        // Enter in the password field submits.
        screen.click(screen.input("passwordField"));
        screen.type(QStringLiteral("quorvel-demo"));
        QCOMPARE(login->password(), QStringLiteral("quorvel-demo"));
        QTest::keyClick(screen.window.get(), Qt::Key_Return);
        // The password field's Enter makes one request; the e-mail field then hides and the button
        // shows the submit text.
        QTRY_COMPARE(login->step(), LoginPageState::Step::Code);
        QCOMPARE(station.server.requests().size(), 1);
        QVERIFY(!screen.find("emailField")->isVisible());
        QCOMPARE(screen.find("loginButton")->property("label").toString(), QStringLiteral("Bestätigen"));

        // The code field refuses letters and a seventh digit.
        screen.click(screen.input("tfaField"));
        screen.type(QStringLiteral("12a3b4567"));
        // From 12a3b4567 the letters are dropped, and of the digits 1234567 only the first six are
        // kept.
        QCOMPARE(login->tfaCode(), QStringLiteral("123456"));
        screen.save(QStringLiteral("login-code-step"));

        // A new table: every visible text is looked up again.
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("fr"), parseJson(QStringLiteral(R"({"LOGIN":{"SUBMIT_BUTTON":"Valider"}})")));
        // Checked without waiting: the label changes as soon as the table is set.
        QCOMPARE(screen.find("loginButton")->property("label").toString(), QStringLiteral("Valider"));

        // The form is reset before the dark shot. The window colour is compared to a fixed dark
        // background value, and light is set again at the end.
        login->resetLoginForm();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        QTRY_COMPARE(screen.window->color(), QColor::fromRgba(0xFF1D1D1F));
        screen.save(QStringLiteral("login-dark"));
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
    }

    void controlsFollowTheirRules()
    {
        UiStation station;
        Screen screen(QStringLiteral(
            "Column { width: 400\n"
            " CustomButton { objectName: 'plain'; width: 300; label: 'A'; textColor: 'transparent'; borderColor: '#00ff0000' }\n"
            " CustomButton { objectName: 'noBorder'; width: 300; label: 'B'; borderColor: 'red'; disableBorder: true }\n"
            " CustomSearchBar { objectName: 'search'; width: 300; property string got: 'none'\n"
            "   resetAction: function() { got = 'reset' }; submitAction: function(t) { got = 'submit:' + t } }\n"
            "}"));
        QVERIFY(screen.window);
        auto *plain = screen.find("plain");
        // The button was given a transparent text colour and a border colour with zero alpha, and
        // shows the fixed colours compared here instead.
        QCOMPARE(plain->property("shownTextColor").value<QColor>(), QColor::fromRgba(0xFF5A5A5A));
        QCOMPARE(plain->property("shownBorderColor").value<QColor>(), QColor::fromRgba(0xFF828282));
        auto *noBorder = screen.find("noBorder")->findChild<QQuickItem *>(QStringLiteral("buttonBackground"));
        // disableBorder wins over the red border colour, so the background's border width is 0.
        QCOMPARE(noBorder->property("border").value<QObject *>()->property("width").toReal(), 0.0);

        QQuickItem *search = screen.find("search");
        // Pressing submit with an empty bar calls submitAction with an empty string, giving
        // "submit:". After text is set, pressing searchClear calls resetAction.
        screen.click(screen.find("searchSubmit"));
        QCOMPARE(search->property("got").toString(), QStringLiteral("submit:"));
        search->setProperty("text", QStringLiteral("Meyer"));
        screen.click(screen.find("searchClear"));
        QCOMPARE(search->property("got").toString(), QStringLiteral("reset"));
    }

    void errorPageScreenshot()
    {
        UiStation station;
        Screen screen(QStringLiteral("ErrorPage { anchors.fill: parent }"));
        QVERIFY(screen.window);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QVERIFY(screen.find("errorBack"));
        screen.save(QStringLiteral("error-page"));
    }

    // QML's root object is the registry's: a fresh registry starts a fresh one, and what QML
    // changes on it is what C++ sees.
    void rootObjectComesFromTheRegistry()
    {
        // Two rounds, each with its own station. QML renews the key once per round, so reading 1
        // both times shows the second round did not reuse the first round's object, which would
        // then read 2.
        for (int round = 0; round < 2; ++round) {
            UiStation station;
            Screen screen(QStringLiteral("Component.onCompleted: QuorvelScanner.renewGlobalKey()"));
            QVERIFY(screen.window);
            QCOMPARE(getIt<QuorvelScanner>().globalKey(), 1);
        }
    }

    // The router's view reads the typed decision: the page with its properties, and how it
    // comes in.
    void routerViewFollowsTheDecision()
    {
        UiStation station;
        // A token valid for ten hours is saved before the router is built, and the navigator is
        // then expected to hold one page.
        AuthToken token{QStringLiteral("acc"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
        Screen screen(QStringLiteral("CustomAuthRouter { anchors.fill: parent }"));
        QVERIFY(screen.window);
        QTRY_VERIFY(screen.findDeep("navigator"));
        QQuickItem *navigator = screen.findDeep("navigator");
        QTRY_COMPARE(navigator->property("depth").toInt(), 1);
        using Transition = CustomAuthRouterState::Transition;
        NavigationService &navigation = getIt<NavigationService>();

        // The event selector opened from settings carries its selector kind and argument as page
        // properties and comes in with a fade.
        navigation.navigateToNamedRoute(QStringLiteral("/settings-event-selector"), QStringLiteral("ev-7"));
        QTRY_VERIFY(screen.findDeep("eventSelectorPage"));
        QQuickItem *selector = screen.findDeep("eventSelectorPage");
        QCOMPARE(selector->property("selector").toInt(), int(CustomAuthRouterState::EventSelector::Settings));
        QCOMPARE(selector->property("argument").toString(), QStringLiteral("ev-7"));
        QCOMPARE(navigator->property("nextTransition").toInt(), int(Transition::Fade));

        navigation.navigateToNamedRoute(QStringLiteral("/settings"));
        // Depth 3: the settings page is pushed on top of the event selector and the first page,
        // and it slides up.
        QTRY_COMPARE(navigator->property("depth").toInt(), 3);
        QCOMPARE(navigator->property("nextTransition").toInt(), int(Transition::SlideUp));
        auto *enter = navigator->property("pushEnter").value<QObject *>();
        QVERIFY(enter);
        // QML-defined types report generated class names with a suffix, hence the prefix check.
        QVERIFY(QString::fromLatin1(enter->metaObject()->className()).startsWith(QLatin1String("SlideUpRoute")));
    }

    // Escape, Alt+Left and the mouse's back button lead back from every screen pushed on top,
    // the selectors included (they have no back button of their own); on the first screen they
    // do nothing.
    void desktopWaysBack()
    {
        UiStation station;
        AuthToken token{QStringLiteral("acc"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
        Screen screen(QStringLiteral("CustomAuthRouter { anchors.fill: parent }"));
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        QTRY_VERIFY(screen.findDeep("navigator"));
        QQuickItem *navigator = screen.findDeep("navigator");
        QTRY_COMPARE(navigator->property("depth").toInt(), 1);
        // A guarded pointer to the first page: it turns null if that page is destroyed, so the
        // last checks also show the first page was not replaced.
        QPointer<QQuickItem> first = navigator->property("currentItem").value<QQuickItem *>();
        NavigationService &navigation = getIt<NavigationService>();
        const QPoint middle(screen.view()->width() / 2, screen.view()->height() / 2);

        // The i-th way back is used on the i-th route, so each of the three is tried once on a
        // pushed screen.
        const QList<std::function<void()>> waysBack{
            [&] { QTest::keyClick(screen.view(), Qt::Key_Escape); },
            [&] { QTest::keyClick(screen.view(), Qt::Key_Left, Qt::AltModifier); },
            [&] { QTest::mouseClick(screen.view(), Qt::BackButton, {}, middle); },
        };
        const QStringList routes{QStringLiteral("/account-selector"), QStringLiteral("/search-event-selector"),
                                 QStringLiteral("/settings-event-selector")};
        for (qsizetype i = 0; i < routes.size(); ++i) {
            navigation.navigateToNamedRoute(routes[i], QStringLiteral("x"));
            QTRY_COMPARE(navigator->property("depth").toInt(), 2);
            // The 100 ms wait lets the push settle before the key or button is sent.
            QTest::qWait(100);
            waysBack[i]();
            QTRY_COMPARE(navigator->property("depth").toInt(), 1);
        }
        // At depth 1, every way back is tried again and must leave the navigator and its current
        // page as they were.
        for (const auto &back : waysBack)
            back();
        QTest::qWait(100);
        QCOMPARE(navigator->property("depth").toInt(), 1);
        QVERIFY(first);
        QCOMPARE(navigator->property("currentItem").value<QQuickItem *>(), first.data());
    }

    void offlinePageScreenshot()
    {
        UiStation station;
        // The stored domain is set to port 1 on the local machine before AppInitializer starts,
        // and the test waits for its offline page.
        station.env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://127.0.0.1:1/"));
        Screen screen(QStringLiteral("AppInitializer { anchors.fill: parent }"));
        QVERIFY(screen.window);
        QTRY_VERIFY(screen.find("offlinePage")->isVisible());
        screen.save(QStringLiteral("offline-page"));
    }
};

QTEST_MAIN(TestUiShell)
#include "tst_ui_shell.moc"
