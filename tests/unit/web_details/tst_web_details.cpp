/*
 * Tests the guest details page and the web view state: building the guest page address from the
 * stored server and a visitor id, the view's status transitions, the navigation policy, the
 * acceptance rule for certificates from the station's CA, the sandbox argument rewriting when
 * running as root, and the fallback when no web engine loads. The policy and certificate cases
 * call static functions of CustomWebViewState directly with table data. The other cases drive a
 * state object on TestEnvironment's locator, which supplies the key-value store and a
 * RecordingUrlOpener whose opened list records every URL handed to the browser. The last case
 * loads a CustomWebView in a QmlWindow to check the wiring.
 */
#include "di/locator.h"
#include "modules/web/custom_web_view_state.h"
#include "pages/guest_web_details_page.h"
#include "platform/tls_trust.h"
#include "platform/web_engine_arguments.h"
#include "qml_window.h"
#include "memory_key_value_store.h"
#include "recording_url_opener.h"
#include "services/local/domain_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

class TestWebDetails : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void guestPageAddress_data()
    {
        QTest::addColumn<QString>("visitorId");
        QTest::addColumn<QString>("address");
        // The base's trailing slash is not doubled: the address is the server root followed by
        // checkin/<id>/guestAppLogin.
        QTest::newRow("plain id") << "v-4711" << "https://guests.example/checkin/v-4711/guestAppLogin";
        // An id is one path segment whatever it holds: it cannot lead elsewhere on the server.
        QTest::newRow("slashes and dots") << "../admin?x=1#y" << "https://guests.example/checkin/..%2Fadmin%3Fx%3D1%23y/guestAppLogin";
    }
    void guestPageAddress()
    {
        QFETCH(QString, visitorId);
        QFETCH(QString, address);
        QCOMPARE(GuestWebDetailsPageState::guestPageAddress(QStringLiteral("https://guests.example/"), visitorId), address);
    }

    // The address is built from the stored server once the page is complete.
    void pageBuildsItsAddress()
    {
        TestEnvironment env;
        env.setupLocator();
        env.store().setString(QStringLiteral("current_domain"), QStringLiteral("https://guests.example/"));
        GuestWebDetailsPageState page;
        page.setVisitorId(QStringLiteral("v-1"));
        // Before componentComplete() the address stays empty even though a visitor id is already
        // set.
        QCOMPARE(page.address(), QString());
        page.componentComplete();
        // QTRY_COMPARE lets the address appear after pending events are processed.
        QTRY_COMPARE(page.address(), QStringLiteral("https://guests.example/checkin/v-1/guestAppLogin"));
        page.setVisitorId(QStringLiteral("v-2"));
        // Once the page is complete the visitor id is fixed; a later setter call is ignored.
        QCOMPARE(page.visitorId(), QStringLiteral("v-1"));
    }

    // loading → loaded or failed; failed → reload → loading, and the engine is asked again.
    void loadingFailingAndReloading()
    {
        TestEnvironment env;
        env.setupLocator();
        CustomWebViewState web;
        QSignalSpy reloads(&web, &CustomWebViewState::reloadRequested);
        using Status = CustomWebViewState::Status;
        QCOMPARE(web.status(), Status::Loading);
        // A failed load carries the engine's error text along with the false result.
        web.loadFinished(false, QStringLiteral("net::ERR_CERT_AUTHORITY_INVALID"));
        QCOMPARE(web.status(), Status::Failed);
        web.reload();
        QCOMPARE(web.status(), Status::Loading);
        // reload() leaves Failed for Loading and asks the engine exactly once through
        // reloadRequested.
        QCOMPARE(reloads.count(), 1);
        web.loadFinished(true);
        QCOMPARE(web.status(), Status::Loaded);
        // Even after a successful load the back button stays hidden until the engine reports it
        // can go back.
        QVERIFY(!web.backButtonShown());
        web.setCanGoBack(true);
        QVERIFY(web.backButtonShown());
    }

    // The page stays on its server's origin; web links elsewhere go to the browser from the top
    // frame outside the kiosk; anything else is refused.
    void navigation_data()
    {
        using N = CustomWebViewState::Navigation;
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<N>("expected");
        QTest::newRow("same origin") << "https://guests.example/checkin/v-2/info?x=1" << true << false << N::Allow;
        // Scheme and host compare case-insensitively, and an explicit 443 equals the implicit
        // https port.
        QTest::newRow("same origin, host in capitals") << "HTTPS://GUESTS.EXAMPLE:443/a" << true << true << N::Allow;
        QTest::newRow("same origin in a frame") << "https://guests.example/frame" << false << true << N::Allow;
        QTest::newRow("another host") << "https://elsewhere.example/" << true << false << N::OpenOutside;
        QTest::newRow("another host, in the kiosk") << "https://elsewhere.example/" << true << true << N::Refuse;
        QTest::newRow("another host in a frame") << "https://elsewhere.example/" << false << false << N::Refuse;
        // The same host on another port, or over http, is neither allowed nor sent to the browser
        // but refused outright.
        QTest::newRow("another port of the server") << "https://guests.example:8443/" << true << false << N::Refuse;
        QTest::newRow("http to the server") << "http://guests.example/checkin/v-1/guestAppLogin" << true << false << N::Refuse;
        QTest::newRow("http elsewhere") << "http://elsewhere.example/" << true << false << N::OpenOutside;
        QTest::newRow("file") << "file:///etc/passwd" << true << false << N::Refuse;
        // Non-web schemes are refused regardless of frame or kiosk mode.
        QTest::newRow("data") << "data:text/html,<h1>hi</h1>" << true << false << N::Refuse;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false << N::Refuse;
        // A host that merely begins with the server's name is another host; inside the kiosk it is
        // refused.
        QTest::newRow("a look-alike host") << "https://guests.example.evil.example/" << true << true << N::Refuse;
    }
    void navigation()
    {
        QFETCH(QString, target);
        QFETCH(bool, mainFrame);
        QFETCH(bool, kiosk);
        QFETCH(CustomWebViewState::Navigation, expected);
        // Every row is judged against this one origin, the https page on the default port.
        const QUrl origin(QStringLiteral("https://guests.example/checkin/v-1/guestAppLogin"));
        QCOMPARE(CustomWebViewState::navigationFor(origin, QUrl(target), mainFrame, kiosk), expected);
    }

    // The view asks the state: the link elsewhere goes to the browser, once, and the view stays.
    // A load that is stopped ends the loading state.
    void linksAndStoppedLoads()
    {
        TestEnvironment env;
        env.setupLocator();
        // Ownership moves into the locator, so only the raw pointer is kept to read the recorded
        // URLs afterwards.
        auto opener = std::make_unique<RecordingUrlOpener>();
        RecordingUrlOpener *urls = opener.get();
        Locator::instance().replaceWith<UrlOpener>(std::move(opener));
        CustomWebViewState web;
        web.setAddress(QStringLiteral("https://guests.example/checkin/v-1/guestAppLogin"));
        using Status = CustomWebViewState::Status;

        // A load stopped before any load has finished counts as a failure.
        web.loadStopped();
        QCOMPARE(web.status(), Status::Failed);
        web.reload();
        web.loadFinished(true);
        // A same-origin navigation returns true, meaning the view follows it.
        QVERIFY(web.acceptNavigation(QUrl(QStringLiteral("https://guests.example/next")), true));
        web.reload();
        web.loadStopped();
        // After a page has loaded once, stopping a reload returns to Loaded instead of Failed.
        QCOMPARE(web.status(), Status::Loaded);

        // false means the view itself stays put; the link elsewhere is handed to the opener
        // instead.
        QVERIFY(!web.acceptNavigation(QUrl(QStringLiteral("https://elsewhere.example/help")), true));
        QVERIFY(!web.acceptNavigation(QUrl(QStringLiteral("file:///etc/passwd")), true));
        // Only one URL is opened: the file URL is refused without reaching the browser.
        QCOMPARE(urls->opened.size(), 1);
        QCOMPARE(urls->opened.first(), QUrl(QStringLiteral("https://elsewhere.example/help")));
    }

    // The engine does not know the station's CA; the page accepts exactly a chain of it, for the
    // page's own server. The test CA vouches for localhost and 127.0.0.1.
    void certificates_data()
    {
        // The directory comes from a compile-time definition pointing at the test certificates.
        const QString dir = QStringLiteral(QUORVEL_TEST_CERT_DIR);
        const QSslCertificate ca = QSslCertificate::fromPath(dir + QStringLiteral("/ca.pem")).value(0);
        const QSslCertificate server = QSslCertificate::fromPath(dir + QStringLiteral("/server.pem")).value(0);
        const QSslCertificate systemRoot = QSslConfiguration::systemCaCertificates().value(0);
        // Guards against missing test files, which would make every row fail for the wrong reason.
        QVERIFY(!ca.isNull() && !server.isNull());
        const QString page = QStringLiteral("https://localhost:8443/checkin/v-1/guestAppLogin");
        // Only this error type can be overridden by the rule; rows with other type codes expect
        // rejection even with a good chain.
        const int unknownCa = CustomWebViewState::authorityUnknown;
        using Chain = QList<QSslCertificate>;
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("overridable");
        QTest::addColumn<Chain>("chain");
        QTest::addColumn<Chain>("roots");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the station's CA") << page << "https://localhost:8443/" << unknownCa << true << Chain{server} << Chain{ca} << true;
        // A chain that also carries the root itself is still accepted.
        QTest::newRow("its root sent along") << page << "https://localhost:8443/x" << unknownCa << true << Chain{server, ca} << Chain{ca} << true;
        QTest::newRow("by address") << "https://127.0.0.1:8443/a" << "https://127.0.0.1:8443/b" << unknownCa << true << Chain{server} << Chain{ca} << true;
        // Port 9443 is not the page's own server, so the same certificate is refused there.
        QTest::newRow("not the page's server") << page << "https://localhost:9443/" << unknownCa << true << Chain{server} << Chain{ca} << false;
        // Host and URL match, but the server certificate does not name guests.example.
        QTest::newRow("a name the certificate lacks") << "https://guests.example/" << "https://guests.example/" << unknownCa << true << Chain{server}
                                                      << Chain{ca} << false;
        QTest::newRow("plain http") << "http://localhost:8443/" << "http://localhost:8443/" << unknownCa << true << Chain{server} << Chain{ca} << false;
        QTest::newRow("another CA") << page << "https://localhost:8443/" << unknownCa << true << Chain{server} << Chain{systemRoot} << false;
        QTest::newRow("no CA of the station's") << page << "https://localhost:8443/" << unknownCa << true << Chain{server} << Chain{} << false;
        // The CA's own certificate presented as the leaf is rejected.
        QTest::newRow("the CA posing as the server") << page << "https://localhost:8443/" << unknownCa << true << Chain{ca} << Chain{ca} << false;
        QTest::newRow("no chain") << page << "https://localhost:8443/" << unknownCa << true << Chain{} << Chain{ca} << false;
        QTest::newRow("an expired certificate") << page << "https://localhost:8443/" << -201 << true << Chain{server} << Chain{ca} << false;
        QTest::newRow("a wrong name") << page << "https://localhost:8443/" << -200 << true << Chain{server} << Chain{ca} << false;
        // An error the engine marks as not overridable is never accepted.
        QTest::newRow("an error the engine holds") << page << "https://localhost:8443/" << unknownCa << false << Chain{server} << Chain{ca} << false;
    }
    void certificates()
    {
        QFETCH(QString, origin);
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, overridable);
        QFETCH(QList<QSslCertificate>, chain);
        QFETCH(QList<QSslCertificate>, roots);
        QFETCH(bool, accepted);
        // The station's trust holds its CA as --extra-ca puts it there.
        addTrustedRootCertificateFile(QStringLiteral(QUORVEL_TEST_CERT_DIR "/ca.pem"));
        QCOMPARE(CustomWebViewState::certificateAcceptable(QUrl(origin), QUrl(url), type, overridable, chain, roots), accepted);
    }

    // As root the engine's sandbox is off by its own argument, and nothing of it reaches the
    // environment that programs the station opens inherit.
    void sandboxSwitchStaysInside_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("expected");
        const QStringList plain{"quorvel-checkin", "--server", "https://guests.example/"};
        QTest::newRow("an ordinary user") << plain << false << plain;
        // As root the switch goes to the engine as its own argument, after a new --webEngineArgs
        // marker.
        QTest::newRow("root") << plain << true << (plain + QStringList{"--webEngineArgs", "--no-sandbox"});
        // When engine arguments are already given, --no-sandbox is appended after them without a
        // second marker.
        QTest::newRow("root, engine arguments given") << QStringList{"quorvel-checkin", "--webEngineArgs", "--disable-gpu"} << true
                                                      << QStringList{"quorvel-checkin", "--webEngineArgs", "--disable-gpu", "--no-sandbox"};
    }
    void sandboxSwitchStaysInside()
    {
        QFETCH(QStringList, given);
        QFETCH(bool, root);
        QFETCH(QStringList, expected);
        // storage owns the bytes and argv points into it, so neither vector may change size after
        // the pointers are taken, and storage must outlive the result.
        std::vector<QByteArray> storage;
        for (const QString &argument : given)
            storage.push_back(argument.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &argument : storage)
            argv.push_back(argument.data());
        const std::vector<char *> result = withWebEngineSandboxSwitch(int(argv.size()), argv.data(), root);
        // The result ends in a null pointer like a real argv, hence the loop stops one short of
        // its size.
        QVERIFY(!result.empty() && result.back() == nullptr);
        QStringList made;
        for (size_t i = 0; i + 1 < result.size(); ++i)
            made.append(QString::fromUtf8(result[i]));
        QCOMPARE(made, expected);

        // A child process shows the environment that programs the station opens would inherit;
        // neither the variable nor the flag may appear there.
        QProcess child;
        child.start(QStringLiteral("env"), {});
        // Gives up after ten seconds rather than hanging the suite.
        QVERIFY(child.waitForFinished(10000));
        const QByteArray environment = child.readAllStandardOutput();
        QVERIFY(!environment.isEmpty());
        QVERIFY(!environment.contains("QTWEBENGINE_DISABLE_SANDBOX"));
        QVERIFY(!environment.contains("no-sandbox"));
    }

    // No web engine here: the page goes to the system's browser with a notice, and the view stays
    // in its loading state; a reload asks no engine, and nothing leaves that state.
    void withoutAWebEngine()
    {
        TestEnvironment env;
        env.setupLocator();
        CustomWebViewState web;
        QSignalSpy reloads(&web, &CustomWebViewState::reloadRequested);
        web.setAddress(QStringLiteral("https://guests.example/checkin/v-1/guestAppLogin"));
        web.engineFailed(QStringLiteral("module QtWebEngine is not installed"));
        // The second failure opens no second browser window, as the count of 1 below shows.
        web.engineFailed(QStringLiteral("again"));
        QCOMPARE(web.status(), CustomWebViewState::Status::Unavailable);
        auto &opener = static_cast<RecordingUrlOpener &>(getIt<UrlOpener>());
        QCOMPARE(opener.opened.size(), 1);
        // The browser receives exactly the view's own address.
        QCOMPARE(opener.opened.first(), QUrl(web.address()));
        web.reload();
        // In Unavailable, reload() emits nothing, since no engine exists to ask.
        QCOMPARE(reloads.count(), 0);
        // A late word from the engine that was given up on changes nothing.
        web.loadFinished(false, QStringLiteral("net::ERR_FAILED"));
        QCOMPARE(web.status(), CustomWebViewState::Status::Unavailable);
    }

    // The view as it is wired: a web engine that cannot be loaded (its module missing) sends the
    // page to the browser, and the view keeps showing its loading indicator.
    void viewFallsBackWhenTheEngineCannotLoad()
    {
        TestEnvironment env;
        env.setupLocator();
        // engineSource names a resource that does not exist, which forces the engine's loader to
        // fail.
        QmlWindow window("import QtQuick\n"
                         "import QuorvelCheckin\n"
                         "Window {\n"
                         "    width: 480; height: 640; visible: true\n"
                         "    CustomWebView {\n"
                         "        anchors.fill: parent\n"
                         "        address: \"https://guests.example/checkin/v-1/guestAppLogin\"\n"
                         "        engineSource: \"qrc:/QuorvelCheckin/NoSuchEngine.qml\"\n"
                         "    }\n"
                         "}\n");
        QVERIFY(window.window);
        auto &opener = static_cast<RecordingUrlOpener &>(getIt<UrlOpener>());
        // QTRY_COMPARE because the loader's failure is reported after the window has started.
        QTRY_COMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first(), QUrl(QStringLiteral("https://guests.example/checkin/v-1/guestAppLogin")));
        // Items are looked up by objectName anywhere in the tree.
        QQuickItem *loading = window.findDeep("webLoading");
        QVERIFY(loading && loading->isVisible());
        QQuickItem *error = window.findDeep("webError");
        QVERIFY(error && !error->isVisible());
    }
};

// A full GUI application because this suite creates a QML window.
QTEST_MAIN(TestWebDetails)
#include "tst_web_details.moc"
