#include "di/locator.h"
#include "modules/web/custom_web_view_state.h"
#include "platform/web_engine_arguments.h"
#include "qml_window.h"
#include "reference_server.h"
#include "test_environment.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <unistd.h>

// The guest's page in the real web engine, from the reference server, whose CA only the station
// trusts (as --extra-ca); the engine's own store never holds it.
class TestE2eWebPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageOfTheStationsServerLoads()
    {
        ReferenceServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestEnvironment env(TestEnvironment::Http::Network);
        env.setupLocator();
        env.startLogging();
        const QString address = server.baseUrl();
        QmlWindow page(QByteArrayLiteral("import QtQuick\nimport QuorvelCheckin\n"
                                         "Window { width: 900; height: 700; visible: true\n"
                                         "    CustomWebView { anchors.fill: parent; address: \"")
                       + address.toUtf8() + QByteArrayLiteral("\" } }\n"));
        QVERIFY(page.window);
        QPointer<CustomWebViewState> web;
        QTRY_VERIFY_WITH_TIMEOUT((web = page.window->findChild<CustomWebViewState *>()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(web->status() != CustomWebViewState::Status::Loading, 60000);
        QCOMPARE(web->status(), CustomWebViewState::Status::Loaded);
        QVERIFY(logText().contains(QStringLiteral("the station's own CA vouches for it; accepted")));
        QVERIFY(!logText().contains(QStringLiteral("acceptCertificate(): Error")));
        QTest::qWait(500);
        QVERIFY(!page.save(QStringLiteral("e2e_web_page")).isEmpty());
    }
};

// The engine shares OpenGL contexts with the window and, as root, runs without its sandbox: both
// as the station starts it.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::vector<char *> arguments = withWebEngineSandboxSwitch(argc, argv, geteuid() == 0);
    int count = int(arguments.size()) - 1;
    QGuiApplication app(count, arguments.data());
    TestE2eWebPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_web_page.moc"
