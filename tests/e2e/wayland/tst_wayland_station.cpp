#include "di/locator.h"
#include "pages/check_in_page.h"
#include "pages/login_page.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/check_in_service.h"
#include "services/settings/scanner_settings_service.h"
#include "test_environment.h"
#include "wait_task.h"
#include "wayland_shot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <memory>

// The station on Wayland, as cage's only client (as_wayland_user.sh starts this test inside a
// headless cage): signed in on its login page against the reference server, a guest scanned in,
// and the window filling the whole output.
class TestWaylandStation : public QObject
{
    Q_OBJECT
private:
    ReferenceServer _server;
    // The compositor's runtime folder, before the test environment points XDG_RUNTIME_DIR at its
    // own.
    const QString _runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    std::unique_ptr<TestEnvironment> _env;
    std::unique_ptr<StationWindow> _station;
    QQuickWindow *_window = nullptr;
    QPointer<CheckInPageState> _page;

    QString shotPath(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    // The whole output as the compositor shows it.
    QString grim(const QString &name)
    {
        const QString path = shotPath(name);
        QProcess grim;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtimeDir);
        grim.setProcessEnvironment(environment);
        grim.start(QStringLiteral("grim"), {path});
        if (!grim.waitForFinished(30000) || grim.exitCode() != 0) {
            qWarning() << "grim:" << grim.readAllStandardError();
            return {};
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"wayland")
            QSKIP("not on Wayland: run under cage through as_wayland_user.sh (ctest -L wayland)");
        QVERIFY2(_server.start(), qPrintable(_server.error()));
        _env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
        _env->setupLocator();
        _env->startLogging();
        waitTask(getIt<DomainService>().setDomain(_server.baseUrl()));
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));

        _station = std::make_unique<StationWindow>();
        _window = _station->window;
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window));

        // Signed in on the login page, with clicks and keys through the Wayland window.
        QTRY_VERIFY_WITH_TIMEOUT(_window->findChild<LoginPageState *>(), 20000);
        QTRY_VERIFY(_station->find("emailField"));
        _station->click(_station->find("emailField"));
        _station->type(QStringLiteral("demo@quorvel.example"));
        _station->click(_station->find("passwordField"));
        _station->type(QStringLiteral("quorvel-demo"));
        _station->click(_station->find("loginButton"));
        QTRY_VERIFY_WITH_TIMEOUT((_page = _window->findChild<CheckInPageState *>()), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }

    // A kiosk compositor gives its one window the whole output; the station takes it, whatever
    // size it was left at last time.
    void windowFillsTheOutput()
    {
        QScreen *screen = _window->screen();
        QVERIFY(screen);
        QCOMPARE(screen->size(), QSize(1280, 720));
        QTRY_COMPARE_WITH_TIMEOUT(_window->size(), screen->size(), 10000);
    }

    // A code typed into the focused field and Enter: the guest is checked in on the server and the
    // success panel shows, drawn over the whole output.
    void scanChecksInDrawnOverTheWholeOutput()
    {
        QQuickItem *field = _station->find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        QTRY_VERIFY(field->hasActiveFocus());
        _station->type(QStringLiteral("QV-SINGLE-0001"));
        QTest::keyClick(_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(_page->overlay() == ScannerOverlay::Kind::Success, 20000);
        QTest::qWait(700);
        const GuestInfo guest = waitTask(getIt<CheckInService>().getGuestInfoFromQrData(QStringLiteral("QV-SINGLE-0001")));
        QVERIFY(guest.mainGuestCheckedIn.value_or(false));

        // What the station draws, at the output's size ...
        const QImage drawn = _window->grabWindow();
        QCOMPARE(drawn.size(), QSize(1280, 720) * _window->devicePixelRatio());
        QVERIFY(drawn.save(shotPath(QStringLiteral("wayland_checked_in_window"))));
        // ... and the compositor's picture of the output, for a person to look at (see OutputShot
        // for why its pixels are not asserted on this machine).
        const QString path = grim(QStringLiteral("wayland_checked_in_output"));
        QVERIFY(!path.isEmpty());
        OutputShot shot;
        QVERIFY(shot.load(path));
        QCOMPARE(shot.image.size(), QSize(1280, 720));
        qInfo() << "black share at the output's right and bottom edges:" << shot.blackAtTheEdges() << path;
    }
};

QTEST_MAIN(TestWaylandStation)
#include "tst_wayland_station.moc"
