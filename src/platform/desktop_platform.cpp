#include "desktop_platform.h"

#include "di/locator.h"
#include "platform/avahi_dns_sd_browser.h"
#include "platform/brother_ql/network_label_printer_driver.h"
#include "platform/credential_store.h"
#include "platform/cups_print_system.h"
#include "platform/dbus_wake_lock.h"
#include "platform/desktop_url_opener.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "platform/keychain_credential_store.h"
#include "platform/multimedia_audio_player.h"
#include "platform/network_http_client.h"
#include "platform/nfc/pcsc_nfc_facility.h"
#include "platform/portal_color_scheme_reader.h"
#include "platform/push_token_source.h"
#include "platform/settings_key_value_store.h"

void setupDesktopPlatform(std::function<QStringList()> labelPrinterAddresses)
{
    Locator &locator = Locator::instance();
    locator.registerLazySingleton<KeyValueStore>([] { return std::make_unique<SettingsKeyValueStore>(); });
    locator.registerLazySingleton<CredentialStore>([] { return std::make_unique<KeychainCredentialStore>(); });
    locator.registerLazySingleton<HttpClient>([] { return std::make_unique<NetworkHttpClient>(); });
    locator.registerLazySingleton<AudioPlayerFactory>([] { return std::make_unique<MultimediaAudioPlayerFactory>(); });
    locator.registerLazySingleton<PrintSystem>([] { return std::make_unique<CupsPrintSystem>(); });
    locator.registerLazySingleton<LabelPrinterDriver>([labelPrinterAddresses = std::move(labelPrinterAddresses)] {
        return std::make_unique<NetworkLabelPrinterDriver>(labelPrinterAddresses, NetworkLabelPrinterOptions(), std::make_unique<AvahiDnsSdBrowser>());
    });
    locator.registerLazySingleton<NfcFacility>([] { return std::make_unique<PcscNfcFacility>(); });
    locator.registerLazySingleton<WakeLock>([] { return std::make_unique<DbusWakeLock>(); });
    locator.registerLazySingleton<PushTokenSource>([] { return std::make_unique<DesktopPushTokenSource>(); });
    locator.registerLazySingleton<UrlOpener>([] { return std::make_unique<DesktopUrlOpener>(); });
    locator.registerLazySingleton<ColorSchemeReader>([] { return std::make_unique<PortalColorSchemeReader>(); });
}
