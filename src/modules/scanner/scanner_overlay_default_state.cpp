#include "scanner_overlay_default_state.h"

#include "di/locator.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"

#include <QPointer>
#include <QTimer>

ScannerOverlayDefaultState::ScannerOverlayDefaultState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ScannerOverlayDefault"))
    , _l10n(getIt<LocalizationService>())
    , _clientCard(getIt<ClientCardModel>())
    , _scannerSettings(getIt<ScannerSettingsService>())
{
    log(QStringLiteral("initState()"));
    connect(&_l10n, &LocalizationService::tableChanged, this, &ScannerOverlayDefaultState::textsChanged);
    connect(&_clientCard, &ClientCardModel::eventNameChanged, this, &ScannerOverlayDefaultState::textsChanged);
    // From the event loop: the store answers at once, and the panel should still be built
    // (showing the loading text) before the modes arrive, as with any slower store. A damaged
    // setting keeps the loading text: it also fails every scan, and the failure panel names it.
    QTimer::singleShot(0, this, [this] {
        startDetached(QStringLiteral("loadSettings"), loadSettings(), QStringLiteral("Failed to read the check-in settings"));
    });
}

QCoro::Task<void> ScannerOverlayDefaultState::loadSettings()
{
    QPointer<ScannerOverlayDefaultState> self(this);
    ScannerSettings settings = co_await _scannerSettings.getScannerSettings();
    if (!self)
        co_return;
    _settings = settings;
    Q_EMIT textsChanged();
}

QString ScannerOverlayDefaultState::eventLine() const
{
    return eventLineFor(_clientCard.eventName());
}

QString ScannerOverlayDefaultState::modesLineFor(const std::optional<ScannerSettings> &settings) const
{
    const LocalizationService &l10n = _l10n;
    if (!settings) {
        const QString loading = l10n.translate(QStringLiteral("FORMS.LOADING"));
        return loading + QStringLiteral("  |  ") + loading;
    }
    return l10n.translate(enumShortNameKey(settings->checkinMode)) + QStringLiteral("  |  ")
        + l10n.translate(enumShortNameKey(settings->escortCheckinMode));
}

QString ScannerOverlayDefaultState::eventLineFor(const QString &eventName) const
{
    if (eventName.isEmpty())
        return QString();
    return _l10n.translate(QStringLiteral("SCANNER.REBOOK_EVENT_INFOTEXT")) + QLatin1Char(' ') + eventName;
}
