#include "di/locator.h"
#include "pages/login_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "states/router_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

// The whole station against the reference server: start screen, login with the second factor,
// check-in screen inside the navigation bar.
class TestE2eLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_server.start(), qPrintable(_server.error()));
    }

    void signInWithOneTimeCodeLandsOnCheckIn()
    {
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));

        StationWindow station;
        QQuickWindow *window = station.window;
        QVERIFY(window);

        // Start screen: the server answers, no token is stored: the login screen.
        LoginPageState *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = window->findChild<LoginPageState *>()) != nullptr, 20000);
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/login"));
        QTRY_COMPARE(login->server(), _server.baseUrl());

        login->setEmail(QStringLiteral("tfa@quorvel.example"));
        login->setPassword(QStringLiteral("quorvel-demo"));
        waitTask(login->onLoginButtonPressed());
        QCOMPARE(login->step(), LoginPageState::Step::Code);

        login->setTfaCode(QStringLiteral("123456"));
        login->submit();
        // The sign-in event replaces the history: "/" inside the navigation bar frame.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<LoginPageState *>(), 20000);
        QTRY_VERIFY(station.find("navbar"));
        QCOMPARE(getIt<RouterModel>().currentRoute(), QStringLiteral("/"));
        QVERIFY(station.find("navbar")->isVisible());
    }

private:
    ReferenceServer _server;
};

QTEST_MAIN(TestE2eLogin)
#include "tst_e2e_login.moc"
