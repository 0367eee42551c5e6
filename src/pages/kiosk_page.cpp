/*
 * The unattended variant of ScanFlowState. Each change of result, overlay, theme or translations
 * rebuilds a KioskCardView, and viewChanged is emitted only if the view differs. cardShown holds a
 * success or failure card for its delay and then resets the flow. The unlock path goes through the
 * owned NumericKeypadState: a right PIN leaves the kiosk through KioskLockState, and an idle
 * keypad only closes the sheet.
 */
#include "kiosk_page.h"

#include "base/log_text.h"
#include "base/owned_pause.h"
#include "di/locator.h"
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/kiosk_model.h"
#include "states/theme_model.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

KioskPageState::KioskPageState(QObject *parent)
    : ScanFlowState(QStringLiteral("KioskScannerPage"), Attendance::Unattended, parent)
    , _theme(getIt<ThemeModel>())
    , _navigation(getIt<NavigationService>())
    , _kiosk(getIt<KioskModel>())
    , _unlockKeypad(new NumericKeypadState(this))
{
    // The kiosk on view with a PIN holds the station, also when the router opened it by itself
    // (a rebuilt application while the kiosk mode is on).
    if (_kiosk.enabled() && KioskLockState::isUsablePin(_kiosk.pin()))
        _kiosk.setLocked(true);
    connect(_unlockKeypad, &NumericKeypadState::unlocked, this, &KioskPageState::leave);
    // A guest who opened the keypad and walked away must not leave the next guests without a
    // scanner field.
    connect(_unlockKeypad, &NumericKeypadState::idle, this, &KioskPageState::unlockSheetDone);
    connect(&_theme, &ThemeModel::configChanged, this, &KioskPageState::refreshView);
    connect(&_l10n, &LocalizationService::tableChanged, this, &KioskPageState::refreshView);
    refreshView();
}

void KioskPageState::setReturnDelays(std::chrono::milliseconds success, std::chrono::milliseconds failure)
{
    // Read when a card's pause starts, so only cards shown after the call use the new delays.
    _successReturn = success;
    _failureReturn = failure;
}

bool KioskPageState::isCheckin() const
{
    const KioskCardView::CheckinDecision decision = KioskCardView::decideCheckin(currentResult(), overlay() == ScannerOverlay::Kind::Success);
    log(QStringLiteral("isCheckin(): %1 %2").arg(decision.rule).arg(boolText(decision.checkIn)));
    return decision.checkIn;
}

void KioskPageState::refreshView()
{
    KioskCardView::Context context;
    context.successShown = overlay() == ScannerOverlay::Kind::Success;
    // isCheckin runs only while a success card shows, so its rule is logged only then.
    context.checkIn = context.successShown && isCheckin();
    context.translate = [this](const QString &key) { return translate(key); };
    KioskCardView view = KioskCardView::build(currentResult(), context);
    // Identical rebuilds do not notify the view.
    if (view == _view)
        return;
    _view = std::move(view);
    Q_EMIT viewChanged();
}

QCoro::Task<void> KioskPageState::cardShown(ScannerOverlay::Kind kind, quint64 shown)
{
    // Other card kinds have no timer.
    if (kind != ScannerOverlay::Kind::Success && kind != ScannerOverlay::Kind::Failure)
        co_return;
    const QString op = kind == ScannerOverlay::Kind::Success ? QStringLiteral("showSuccess") : QStringLiteral("showFailure");
    const bool elapsed = co_await pauseFor(this, kind == ScannerOverlay::Kind::Success ? _successReturn : _failureReturn);
    // If the pause did not run its full time, the flow is left as it is.
    if (!elapsed)
        co_return;
    // Card 7 succeeds, and card 8 fails 2 s later; card 7's pause ends at 5 s with 7 != 8 and
    // leaves; card 8 resets at 10 s.
    if (shown != card()) {
        log(op + QStringLiteral("(): a newer card is up and closes by its own timer"));
        co_return;
    }
    reset();
}

void KioskPageState::onUnlockButtonPressed()
{
    log(QStringLiteral("onUnlockButtonPressed()"));
    // With the kiosk off or no PIN there is nothing to check, so it leaves at once.
    if (!_kiosk.enabled() || _kiosk.pin().isEmpty()) {
        leave();
        return;
    }
    // The PIN is handed over on each press, so a PIN changed since the last press applies.
    _unlockKeypad->setPin(_kiosk.pin());
    _unlockKeypad->restart();
    Q_EMIT unlockRequested();
}

void KioskPageState::unlockSheetClosed()
{
    _unlockKeypad->stop();
    focusTextfield();
}

void KioskPageState::leave()
{
    log(QStringLiteral("leave()"));
    // The sheet is closed before the route changes.
    Q_EMIT unlockSheetDone();
    KioskLockState::leaveKiosk(_kiosk, _navigation);
}
