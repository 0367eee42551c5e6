/*
 * Backs the QML menu screen. The constructor takes its services from the locator, builds the
 * notification drop-down from translated enum values, and starts two detached tasks: one reads the
 * stored notification mode, the other asks whether an NFC reader can be used. Button handlers
 * either navigate to a named route or start a detached task that opens a web address through the
 * URL opener. Changing the notification drop-down shows the new mode at once, saves only that
 * field, and switches push notifications on or off. The asynchronous methods hold a QPointer to
 * the page and stop after an await if the page was destroyed meanwhile.
 */
#include "menu_page.h"

#include "base/exceptions.h"
#include "config/build_config.h"
#include "di/locator.h"
#include "modules/localisation/language_modal_state.h"
#include "platform/nfc_facility.h"
#include "platform/url_opener.h"
#include "services/hardware/nfc_service.h"
#include "services/firebase/firebase_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"

#include <QPointer>
#include <QUrl>

namespace {
// Appended to the site address and to the server domain, so every web link opened from the menu
// carries the same query. It starts with "?", so it must come last, after any path.
const QString origin = QStringLiteral("?origin=androidApp");
}

MenuPageState::MenuPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("MenuPage"))
    , _settings(getIt<ScannerSettingsService>())
    , _navigation(getIt<NavigationService>())
    , _domains(getIt<DomainService>())
    , _urls(getIt<UrlOpener>())
    , _push(getIt<FirebaseService>())
    , _auth(getIt<AuthService>())
    , _l10n(getIt<LocalizationService>())
    , _snackbar(getIt<SnackbarService>())
    , _nfc(getIt<NfcService>())
    , _nfcFacility(getIt<NfcFacility>())
{
    // Built before the tableChanged connection so the drop-down has labels from the start; the
    // connection rebuilds them whenever the language table changes.
    initDropDowns();
    connect(&_l10n, &LocalizationService::tableChanged, this, &MenuPageState::initDropDowns);
    // Detached because a constructor cannot await. The mode arrives later, and notificationLoaded
    // stays false until then.
    startDetached(QStringLiteral("loadSelectedOptions"), loadSelectedOptions());
    // A reader plugged in or pulled out while the menu is open shows or hides the writer's row.
    connect(&_nfcFacility, &NfcFacility::availabilityChanged, this,
            [this] { startDetached(QStringLiteral("checkNfcAvailability"), checkNfcAvailability()); });
    // The first check runs once here; later checks come only from availabilityChanged above.
    startDetached(QStringLiteral("checkNfcAvailability"), checkNfcAvailability());
}

MenuPageState::~MenuPageState()
{
    log(QStringLiteral("dispose()"));
}

void MenuPageState::initDropDowns()
{
    log(QStringLiteral("initDropDowns()"));
    // Each NotificationMode value becomes one item whose label is its key looked up in the current
    // translation table.
    _notificationItems = selectItemsOf(enumValues<NotificationMode>(), [this](const QString &key) { return _l10n.translate(key); });
    // textsChanged is the notify signal of notificationItems, so the view reads the rebuilt items.
    Q_EMIT textsChanged();
}

QCoro::Task<void> MenuPageState::loadSelectedOptions()
{
    // The page can be destroyed while the read is awaited. The guarded pointer is then null and
    // the method returns without touching members.
    QPointer<MenuPageState> self(this);
    log(QStringLiteral("loadSelectedOptions()"));
    // The switch's own field only: a damaged value elsewhere does not hide it, and a damaged
    // value of its own shows neither side.
    const ScannerSettingsService::StoredTexts stored = co_await _settings.getStoredTexts();
    if (!self)
        co_return;
    // The stored texts are a list aligned with storedKeys(), and indexOf finds this field's
    // position. An unknown key gives -1, and QList::value then returns an empty string, the same
    // as a damaged value.
    _notificationMode = stored.texts.value(ScannerSettings::storedKeys().indexOf(ScannerSettings::keyOf(&ScannerSettings::notificationMode)));
    // Set even when the text is empty, so the view can tell "read, but nothing usable" apart from
    // "not read yet".
    _notificationLoaded = true;
    Q_EMIT notificationModeChanged();
}

void MenuPageState::onNotificationSelectChanged(const QString &value)
{
    log(QStringLiteral("onNotificationSelectChanged(): ") + value);
    NotificationMode mode;
    try {
        // Throws on a text that is no NotificationMode. Then nothing is shown, stored or switched.
        mode = enumFromStoredText<NotificationMode>(value);
    } catch (const std::exception &e) {
        logError(QStringLiteral("onNotificationSelectChanged(): Ex: ") + exceptionText(e));
        return;
    }
    // The chosen text is shown before the save finishes.
    _notificationMode = value;
    Q_EMIT notificationModeChanged();
    // The save and the push call below run as separate detached tasks. Neither waits for the
    // other, so the order in which they finish is not fixed.
    startDetached(QStringLiteral("saveCurrentScannerSettings"), saveCurrentScannerSettings(mode));
    if (mode == NotificationMode::enabled) {
        log(QStringLiteral("onNotificationSelectChanged(): Enabling Notifications"));
        startDetached(QStringLiteral("initNotifications"), _push.initNotifications());
    } else {
        log(QStringLiteral("onNotificationSelectChanged(): Disabling Notifications"));
        startDetached(QStringLiteral("disableNotifications"), _push.disableNotifications());
    }
}

QCoro::Task<void> MenuPageState::saveCurrentScannerSettings(NotificationMode mode)
{
    log(QStringLiteral("saveCurrentScannerSettings()"));
    // This field alone: the settings page's fields stay as stored, damaged ones included.
    co_await _settings.setStoredText(ScannerSettings::keyOf(&ScannerSettings::notificationMode), enumStoredText(mode));
}

QString MenuPageState::websiteAddress(const QString &pathAndQuery)
{
    // Trailing slashes are removed so that joining with a path starting with "/" or with the
    // origin query gives exactly one separator. For example, a configured address ending in two
    // slashes loses both, and "/impressum?origin=androidApp" follows directly.
    QString site = QString::fromUtf8(BuildConfig::websiteUrl);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + pathAndQuery;
}

QCoro::Task<void> MenuPageState::openWebPage(QString operation, QString address)
{
    log(operation + QStringLiteral("()"));
    // A false return from openUrl is only logged. Nothing is shown to the user, and the task still
    // completes normally.
    if (!_urls.openUrl(QUrl(address)))
        logError(operation + QStringLiteral("(): the system did not open ") + address);
    // The co_return makes this a coroutine even though it awaits nothing, so openServerWebApp can
    // co_await it.
    co_return;
}

void MenuPageState::onSettingsPressed()
{
    log(QStringLiteral("onSettingsPressed()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/settings"));
}

void MenuPageState::onQuorvelLogin()
{
    startDetached(QStringLiteral("onQuorvelLogin"), openServerWebApp());
}

QCoro::Task<void> MenuPageState::openServerWebApp()
{
    QPointer<MenuPageState> self(this);
    // The domain is read on every press, so the web app opens on the server selected at that
    // moment. If the page is gone after the await, nothing is opened.
    const QString domain = co_await _domains.getDomain();
    if (self)
        co_await openWebPage(QStringLiteral("onQuorvelLogin"), domain + origin);
}

void MenuPageState::onQuorvelPressed()
{
    // The site root with only the origin query and no path.
    startDetached(QStringLiteral("onQuorvelPressed"), openWebPage(QStringLiteral("onQuorvelPressed"), websiteAddress(origin)));
}

void MenuPageState::onImprintPressed()
{
    startDetached(QStringLiteral("onImprintPressed"),
                  openWebPage(QStringLiteral("onImprintPressed"), websiteAddress(QStringLiteral("/impressum") + origin)));
}

void MenuPageState::onPrivacyPressed()
{
    startDetached(QStringLiteral("onPrivacyPressed"),
                  openWebPage(QStringLiteral("onPrivacyPressed"), websiteAddress(QStringLiteral("/datenschutzerklaerung") + origin)));
}

QCoro::Task<void> MenuPageState::checkNfcAvailability()
{
    QPointer<MenuPageState> self(this);
    // Each call takes a new number. After the await, an answer whose number is no longer the
    // latest is dropped.
    const quint64 question = ++_nfcQuestion;
    const bool available = co_await _nfc.isAvailable();
    // An answer equal to the current value is also skipped, so the log and the signal fire only on
    // a real change. Starting from false, a first answer of false emits nothing.
    if (!self || question != _nfcQuestion || available == _nfcAvailable)
        co_return;
    log(QStringLiteral("checkNfcAvailability(): ") + boolText(available));
    _nfcAvailable = available;
    Q_EMIT nfcAvailableChanged();
}

void MenuPageState::onNfcWriterPressed()
{
    log(QStringLiteral("onNfcWriterPressed()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/nfc-writer"));
}

QCoro::Task<void> MenuPageState::onLanguageButtonPressed()
{
    QPointer<MenuPageState> self(this);
    log(QStringLiteral("onLanguageButtonPressed(): current Locale: ") + _l10n.currentLanguageCode());
    const QStringList codes = co_await LanguageModalState::availableLanguageCodes(_l10n, _snackbar);
    // An empty list of codes opens no chooser.
    if (self && !codes.isEmpty())
        Q_EMIT languageSheetRequested(codes);
}

void MenuPageState::openLanguages()
{
    // The view cannot await a Task, so this invokable starts the coroutine detached.
    startDetached(QStringLiteral("onLanguageButtonPressed"), onLanguageButtonPressed());
}

void MenuPageState::onLogoutPressed()
{
    log(QStringLiteral("onLogoutPressed()"));
    // The page neither waits for nor reacts to the result of the logout.
    startDetached(QStringLiteral("logOut"), _auth.logOut());
}
