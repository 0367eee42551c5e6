/*
 * Registers every platform facility with the Locator as a lazy singleton, so each desktop
 * implementation is built on its first request rather than at start-up. The one choice made here
 * is put off until then as well: the credential store factory reads the secrets-folder variable
 * when it runs, and uses a FileCredentialStore for a named folder or the keychain store otherwise.
 * The label printer driver's factory holds on to the address function and hands it over when the
 * driver is first built.
 */
#include "desktop_platform.h"

#include "di/locator.h"
#include "platform/avahi_dns_sd_browser.h"
#include "platform/brother_ql/network_label_printer_driver.h"
#include "platform/credential_store.h"
#include "platform/cups_print_system.h"
#include "platform/dbus_wake_lock.h"
#include "platform/desktop_url_opener.h"
#include "platform/file_credential_store.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "platform/keychain_credential_store.h"
#include "platform/multimedia_audio_player.h"
#include "platform/network_http_client.h"
#include "platform/nfc/pcsc_nfc_facility.h"
#include "platform/portal_color_scheme_reader.h"
#include "platform/push_token_source.h"
#include "platform/settings_key_value_store.h"
#include "platform/log_sink.h"

void setupDesktopPlatform(std::function<QStringList()> labelPrinterAddresses)
{
    Locator &locator = Locator::instance();
    locator.registerLazySingleton<KeyValueStore>([] { return std::make_unique<SettingsKeyValueStore>(); });
    // The environment is read only when the store is first requested, so the variable must be set
    // before that; an unset variable and an empty one both lead to the keychain.
    locator.registerLazySingleton<CredentialStore>([]() -> std::unique_ptr<CredentialStore> {
        // A session without a keyring to unlock (the kiosk session logs in by itself) names a
        // private folder instead; see FileCredentialStore.
        const QString folder = qEnvironmentVariable(secretsFolderVariable);
        if (folder.isEmpty())
            return std::make_unique<KeychainCredentialStore>();
        sinkLog(LogLevel::Info, QStringLiteral("DesktopPlatform"), QStringLiteral("credentialStore(): the sign-in is kept in ") + folder);
        return std::make_unique<FileCredentialStore>(folder);
    });
    locator.registerLazySingleton<HttpClient>([] { return std::make_unique<NetworkHttpClient>(); });
    locator.registerLazySingleton<AudioPlayerFactory>([] { return std::make_unique<MultimediaAudioPlayerFactory>(); });
    locator.registerLazySingleton<PrintSystem>([] { return std::make_unique<CupsPrintSystem>(); });
    // The address function is moved into the factory and given to the driver when the driver is
    // first requested, so callers of setupDesktopPlatform do not keep it.
    locator.registerLazySingleton<LabelPrinterDriver>([labelPrinterAddresses = std::move(labelPrinterAddresses)] {
        return std::make_unique<NetworkLabelPrinterDriver>(labelPrinterAddresses, NetworkLabelPrinterOptions(), std::make_unique<AvahiDnsSdBrowser>());
    });
    locator.registerLazySingleton<NfcFacility>([] { return std::make_unique<PcscNfcFacility>(); });
    locator.registerLazySingleton<WakeLock>([] { return std::make_unique<DbusWakeLock>(); });
    locator.registerLazySingleton<PushTokenSource>([] { return std::make_unique<DesktopPushTokenSource>(); });
    locator.registerLazySingleton<UrlOpener>([] { return std::make_unique<DesktopUrlOpener>(); });
    locator.registerLazySingleton<ColorSchemeReader>([] { return std::make_unique<PortalColorSchemeReader>(); });
}
