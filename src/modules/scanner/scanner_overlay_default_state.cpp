#include "scanner_overlay_default_state.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"

#include <QPointer>
#include <QTimer>

ScannerOverlayDefaultState::ScannerOverlayDefaultState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ScannerOverlayDefault"))
{
    log(QStringLiteral("initState()"));
    connect(&getIt<LocalizationService>(), &LocalizationService::tableChanged, this, &ScannerOverlayDefaultState::textsChanged);
    connect(&getIt<ClientCardModel>(), &ClientCardModel::eventNameChanged, this, &ScannerOverlayDefaultState::textsChanged);
    // From the event loop: the store answers at once, and the panel should still be built
    // (showing the loading text) before the modes arrive, as with any slower store.
    QTimer::singleShot(0, this, [this] { loadSettings(); });
}

QCoro::Task<void> ScannerOverlayDefaultState::loadSettings()
{
    QPointer<ScannerOverlayDefaultState> self(this);
    try {
        ScannerSettings settings = co_await getIt<ScannerSettingsService>().getScannerSettings();
        if (!self)
            co_return;
        _settings = settings;
        Q_EMIT textsChanged();
    } catch (const std::exception &e) {
        // Started without a waiter. The loading text stays: a damaged setting also fails every scan,
        // and the failure panel names it.
        if (self) {
            logError(QStringLiteral("loadSettings(): Error: Failed to read the check-in settings"));
            logError(QStringLiteral("loadSettings(): Ex: ") + exceptionText(e));
        }
    }
}

QString ScannerOverlayDefaultState::eventLine() const
{
    return eventLineFor(getIt<ClientCardModel>().eventName());
}

QString ScannerOverlayDefaultState::modesLineFor(const std::optional<ScannerSettings> &settings)
{
    const LocalizationService &l10n = getIt<LocalizationService>();
    if (!settings) {
        const QString loading = l10n.translate(QStringLiteral("FORMS.LOADING"));
        return loading + QStringLiteral("  |  ") + loading;
    }
    return l10n.translate(enumShortNameKey(settings->checkinMode)) + QStringLiteral("  |  ")
        + l10n.translate(enumShortNameKey(settings->escortCheckinMode));
}

QString ScannerOverlayDefaultState::eventLineFor(const QString &eventName)
{
    if (eventName.isEmpty())
        return QString();
    return getIt<LocalizationService>().translate(QStringLiteral("SCANNER.REBOOK_EVENT_INFOTEXT")) + QLatin1Char(' ') + eventName;
}
