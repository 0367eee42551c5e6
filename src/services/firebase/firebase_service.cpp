/*
 * Reads the push device token and, when disabling, withdraws it on the server and then marks
 * notifications as disabled in the scanner settings. Only whether a token exists is logged, never
 * its value.
 */
#include "firebase_service.h"

#include "di/locator.h"
#include "platform/push_token_source.h"
#include "services/firebase/device_registration_api_service.h"
#include "services/settings/scanner_settings_service.h"

namespace {
// Only whether there is a token: the token itself never goes to the log.
QString tokenTrace(const std::optional<QString> &token)
{
    return token ? QStringLiteral("<present>") : QStringLiteral("null");
}
} // namespace

FirebaseService::FirebaseService()
    : Loggable(QStringLiteral("FirebaseService"))
    , _tokenSource(getIt<PushTokenSource>())
    , _registration(getIt<DeviceRegistrationApiService>())
    , _settings(getIt<ScannerSettingsService>())
{
}

QCoro::Task<void> FirebaseService::initNotifications()
{
    log(QStringLiteral("initNotifications()"));
    const std::optional<QString> token = co_await _tokenSource.getToken();
    log(QStringLiteral("initNotifications(): FirebaseCloudMessagingToken: ") + tokenTrace(token));
    if (!token)
        co_return;
    // This build runs on desktops only; registering belongs to the mobile builds.
    logError(QStringLiteral("initNotifications(): Error: Plattform is neither IOS nor Android. PushNotifications will not be enabled."));
}

QCoro::Task<void> FirebaseService::disableNotifications()
{
    log(QStringLiteral("disableNotifications()"));
    const std::optional<QString> token = co_await _tokenSource.getToken();
    log(QStringLiteral("disableNotifications(): FirebaseCloudMessagingToken: ") + tokenTrace(token));
    if (!token)
        co_return;
    // Runs before the settings are touched, and nothing here catches its failures, so a request
    // that throws leaves the stored mode as it was.
    const HttpResponse response = co_await _registration.sendDeviceUnregistrationRequest(*token);
    log(QStringLiteral("disableNotifications(): UnregistrationStatus: ") + QString::number(response.statusCode));
    // The whole settings record is read, changed and written back. This happens whatever status
    // code the server answered, because that code is only logged.
    ScannerSettings current = co_await _settings.getScannerSettings();
    current.notificationMode = NotificationMode::disabled;
    co_await _settings.setScannerSettings(current);
}
