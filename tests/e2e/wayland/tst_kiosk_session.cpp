#include "di/locator.h"
#include "platform/file_credential_store.h"
#include "platform/settings_key_value_store.h"
#include "reference_server.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "states/kiosk_session_keeper.h"
#include "test_environment.h"
#include "wait_task.h"
#include "wayland_shot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {
const QString sourceDir = QStringLiteral(QUORVEL_SOURCE_DIR);

QString logText(const QString &home)
{
    QString text;
    QDirIterator files(home + QStringLiteral("/Documents/quorvel-checkin/logs"), {QStringLiteral("logs-*.txt")}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
} // namespace

// The kiosk session's start as the package runs it: the session's program (cage with the
// station alone in it) under an ordinary user, headless. The machine was signed in and a kiosk PIN
// chosen on an earlier run; the session must come up as the kiosk, full screen over the whole
// output, with the secrets read from the user's private folder and no keyring.
class TestKioskSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsStraightIntoTheKiosk()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("cage")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty())
            QSKIP("cage and grim are not installed (scripts/install-deps.sh)");
        ReferenceServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));

        QTemporaryDir scratch;
        // The user of the session must be able to reach its folder.
        QVERIFY(QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                          | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        const QString folder = scratch.path() + QStringLiteral("/session");
        const QString home = folder + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(home));
        const QString ca = home + QStringLiteral("/server-ca.pem");
        QVERIFY(QFile::copy(server.caPath(), ca));

        // An earlier run of the station in this session: signed in, the kiosk's PIN chosen. Its
        // real stores, in the session user's files.
        {
            TestEnvironment env(TestEnvironment::Http::Network);
            Locator::instance().replaceWith<KeyValueStore>(
                std::make_unique<SettingsKeyValueStore>(home + QStringLiteral("/.config/quorvel-checkin/settings.ini")));
            Locator::instance().replaceWith<CredentialStore>(std::make_unique<FileCredentialStore>(home + QStringLiteral("/secrets")));
            env.setupLocator();
            waitTask(getIt<DomainService>().setDomain(server.baseUrl()));
            const HttpResponse answer = waitTask(getIt<AuthService>().authenticateWithPw(
                QStringLiteral("demo@quorvel.example"), QStringLiteral("quorvel-demo"), QString()));
            QCOMPARE(answer.statusCode, 200);
            waitTask(getIt<CredentialStore>().write(KioskSessionKeeper::pinKey, QStringLiteral("2468")));
            QVERIFY(getIt<CredentialStore>().isPersistent());
            QVERIFY(dynamic_cast<SettingsKeyValueStore &>(getIt<KeyValueStore>()).sync());
        }

        QProcess session;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_KIOSK_STATION"), QStringLiteral(QUORVEL_STATION_BIN));
        session.setProcessEnvironment(environment);
        session.setProcessChannelMode(QProcess::MergedChannels);
        session.start(sourceDir + QStringLiteral("/tests/e2e/wayland/as_wayland_user.sh"),
                      {folder, QStringLiteral("--"), sourceDir + QStringLiteral("/packaging/kiosk/quorvel-kiosk-session"),
                       QStringLiteral("--extra-ca"), ca});
        QVERIFY(session.waitForStarted());
        const auto stop = qScopeGuard([&session] {
            // runuser hands the signal on to the session, which ends cage and the station.
            session.terminate();
            if (!session.waitForFinished(15000))
                session.kill();
        });

        // The station opened the kiosk, signed in with the kept secrets, and took full screen.
        const auto kioskOnView = [&home] {
            const QString log = logText(home);
            return log.contains(QStringLiteral("restore(): a kiosk PIN is kept"))
                && log.contains(QStringLiteral("follow(): full screen while the kiosk is locked"));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(kioskOnView() || session.state() == QProcess::NotRunning,
                                  "the session did not open the kiosk", 60000);
        QVERIFY2(session.state() == QProcess::Running, qPrintable(QString::fromUtf8(session.readAll()) + logText(home)));
        QVERIFY2(kioskOnView(), qPrintable(logText(home)));
        QVERIFY(!logText(home).contains(QStringLiteral("protected storage not usable")));
        QTest::qWait(1500);
        {
            // For a person to read beside the screenshot.
            const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
            QDir().mkpath(shots);
            QFile log(shots + QStringLiteral("/kiosk_session_start.log"));
            QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
            log.write(logText(home).toUtf8());
        }
        // Full screen is granted once and kept: no back and forth with the compositor.
        QVERIFY2(!logText(home).contains(QStringLiteral("keepFullScreen(): the window left full screen")), qPrintable(logText(home)));

        // The compositor's own picture of the output.
        QString socket;
        for (const QString &name : QDir(folder + QStringLiteral("/run")).entryList({QStringLiteral("wayland-*")}, QDir::System)) {
            if (!name.endsWith(QLatin1String(".lock")))
                socket = name;
        }
        QVERIFY(!socket.isEmpty());
        const QString shotInHome = home + QStringLiteral("/kiosk-session.png");
        QStringList grim{QStringLiteral("env"), QStringLiteral("XDG_RUNTIME_DIR=") + folder + QStringLiteral("/run"),
                         QStringLiteral("WAYLAND_DISPLAY=") + socket, QStringLiteral("grim"), shotInHome};
        if (::geteuid() == 0)
            grim = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), qEnvironmentVariable("QUORVEL_WAYLAND_USER", QStringLiteral("nobody")),
                               QStringLiteral("--")}
                + grim;
        QProcess grimProcess;
        grimProcess.setProcessChannelMode(QProcess::MergedChannels);
        grimProcess.start(grim.takeFirst(), grim);
        QVERIFY(grimProcess.waitForFinished(30000));
        QVERIFY2(grimProcess.exitCode() == 0, grimProcess.readAll().constData());
        const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(shots);
        const QString shot = shots + QStringLiteral("/kiosk_session_start.png");
        QFile::remove(shot);
        QVERIFY(QFile::copy(shotInHome, shot));
        OutputShot picture;
        QVERIFY(picture.load(shot));
        QCOMPARE(picture.image.size(), QSize(1280, 720));
        qInfo() << "black share at the output's right and bottom edges:" << picture.blackAtTheEdges() << shot;

        // The secrets stayed in the private folder: none in the settings file.
        QFile settings(home + QStringLiteral("/.config/quorvel-checkin/settings.ini"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray settingsText = settings.readAll();
        QVERIFY(!settingsText.contains("2468"));
        QFile token(home + QStringLiteral("/secrets/access_token"));
        QVERIFY(token.open(QIODevice::ReadOnly));
        QVERIFY(!settingsText.contains(token.readAll()));
    }
};

QTEST_GUILESS_MAIN(TestKioskSession)
#include "tst_kiosk_session.moc"
