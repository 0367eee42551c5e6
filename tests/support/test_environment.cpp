#include "test_environment.h"

#include "di/locator.h"
#include "fake_http_client.h"
#include "fake_label_printer_driver.h"
#include "fake_print_system.h"
#include "fake_server.h"
#include "fixed_push_token_source.h"
#include "memory_credential_store.h"
#include "memory_key_value_store.h"
#include "platform/network_http_client.h"
#include "platform/tls_trust.h"
#include "recording_http_client.h"
#include "recording_audio_player.h"
#include "recording_url_opener.h"
#include "recording_wake_lock.h"
#include "fake_nfc_facility.h"
#include "scripted_color_scheme_reader.h"
#include "services/local/logging_service.h"

#include <QDir>
#include <QFile>
#include "wait_task.h"

TestEnvironment::TestEnvironment(Http http)
{
    // Drops whatever an earlier test registered before anything new is added.
    Locator::instance().reset();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        // For example, XDG_CACHE_HOME becomes <temporary folder>/xdg_cache_home.
        const QString dir = _dir.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR; Qt warns
        // about a runtime folder with other permissions.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, dir.toLocal8Bit());
    }
    // The user's documents folder (where the log files go) is redirected through the XDG user dirs file.
    QDir().mkpath(documentsDir());
    // This path relies on the XDG_CONFIG_HOME folder the loop above created under its lower-cased
    // name.
    QFile userDirs(_dir.path() + QStringLiteral("/xdg_config_home/user-dirs.dirs"));
    if (userDirs.open(QIODevice::WriteOnly))
        userDirs.write("XDG_DOCUMENTS_DIR=\"" + documentsDir().toLocal8Bit() + "\"\n");

    Locator &locator = Locator::instance();
    locator.registerSingleton<KeyValueStore>(std::make_unique<MemoryKeyValueStore>());
    locator.registerSingleton<CredentialStore>(std::make_unique<MemoryCredentialStore>());
    locator.registerSingleton<AudioPlayerFactory>(std::make_unique<RecordingAudioPlayerFactory>());
    locator.registerSingleton<PrintSystem>(std::make_unique<FakePrintSystem>());
    locator.registerSingleton<LabelPrinterDriver>(std::make_unique<FakeLabelPrinterDriver>());
    locator.registerSingleton<WakeLock>(std::make_unique<RecordingWakeLock>());
    locator.registerSingleton<PushTokenSource>(std::make_unique<FixedPushTokenSource>());
    locator.registerSingleton<UrlOpener>(std::make_unique<RecordingUrlOpener>());
    locator.registerSingleton<ColorSchemeReader>(std::make_unique<ScriptedColorSchemeReader>());
    locator.registerSingleton<NfcFacility>(std::make_unique<FakeNfcFacility>());
    // Fake answers from the test, real network traffic, or otherwise real traffic that the
    // RecordingHttpClient also keeps.
    if (http == Http::Fake)
        locator.registerSingleton<HttpClient>(std::make_unique<FakeHttpClient>());
    else if (http == Http::Network)
        locator.registerSingleton<HttpClient>(std::make_unique<NetworkHttpClient>());
    else
        locator.registerSingleton<HttpClient>(std::make_unique<RecordingHttpClient>());
}

TestEnvironment::~TestEnvironment()
{
    // As the station does on closing: nothing is left waiting for an answer.
    if (Locator::instance().isCreated<HttpClient>())
        getIt<HttpClient>().cancelAll();
    // Leaves no singletons behind for the next test.
    Locator::instance().reset();
}

QString TestEnvironment::documentsDir() const
{
    return _dir.path() + QStringLiteral("/Documents");
}

void TestEnvironment::setupLocator()
{
    ::setupLocator();
}

void TestEnvironment::startLogging()
{
    Locator &locator = Locator::instance();
    // Registers the logger only once, so calling this again or after setupLocator does not
    // register it twice; initLogger is awaited to completion before returning.
    if (!locator.isRegistered<LoggingService>())
        locator.registerLazySingleton<LoggingService>([] { return std::make_unique<LoggingService>(); });
    waitTask(getIt<LoggingService>().initLogger());
}

MemoryKeyValueStore &TestEnvironment::store()
{
    // The constructor registered a MemoryKeyValueStore, so the cast holds unless a test replaced
    // that registration.
    return static_cast<MemoryKeyValueStore &>(getIt<KeyValueStore>());
}

QString logText()
{
    // Needs a registered LoggingService, for example after startLogging. Returns an empty string
    // when the log file cannot be opened.
    QFile file(getIt<LoggingService>().logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList TestEnvironment::storedKeys()
{
    QStringList keys = store().keys();
    // theme_mode is left out of the listing.
    keys.removeAll(QStringLiteral("theme_mode"));
    return keys;
}

MemoryCredentialStore &TestEnvironment::credentials()
{
    return static_cast<MemoryCredentialStore &>(getIt<CredentialStore>());
}

bool TestEnvironment::useServer(FakeServer &server)
{
    // Starts the server only when it has no port yet, and gives up if that start fails.
    if (server.port() == 0 && !server.start())
        return false;
    // The station then accepts the fake server's certificate, and its stored domain points at that
    // server.
    addTrustedRootCertificateFile(FakeServer::caPath());
    store().setString(QStringLiteral("current_domain"), server.baseUrl());
    return true;
}

FakeHttpClient &TestEnvironment::http()
{
    // Valid only when the environment was built with Http::Fake.
    return static_cast<FakeHttpClient &>(getIt<HttpClient>());
}
