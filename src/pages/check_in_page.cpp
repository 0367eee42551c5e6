/*
 * Holds the state of the staffed check-in scan page on top of ScanFlowState. It derives a
 * ScanResultView from the current result, the palette and the language, and publishes it only when
 * it differs from the last one. While a success overlay is shown for the card held in _greenCard,
 * the fill is the success colour; cardShown sets that card and clears it after successGreenMs
 * unless a newer success took over. It also prints the name badge of the current result and
 * navigates to guest details or settings.
 */
#include "check_in_page.h"

#include "base/owned_pause.h"
#include "di/locator.h"
#include "services/hardware/check_in_label_printer.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"

#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

CheckInPageState::CheckInPageState(QObject *parent)
    : ScanFlowState(QStringLiteral("CheckInPage"), Attendance::Staffed, parent)
    , _theme(getIt<ThemeModel>())
    , _navigation(getIt<NavigationService>())
{
    // The view's colours and texts follow the palette and the language in force.
    connect(&_theme, &ThemeModel::configChanged, this, &CheckInPageState::refreshView);
    connect(&_l10n, &LocalizationService::tableChanged, this, &CheckInPageState::refreshView);
    // Builds the first view, before any palette or language change arrives.
    refreshView();
}

QColor CheckInPageState::successOverlayBackgroundColor() const
{
    // Neutral follows the palette in force, so a theme change never leaves a stale fill.
    const StyleConfig palette = _theme.config();
    // Green needs both a success overlay and the shown card being the one marked by cardShown.
    const bool green = overlay() == ScannerOverlay::Kind::Success && _greenCard == card();
    return green ? palette.successColor : palette.backgroundOverlay;
}

void CheckInPageState::refreshView()
{
    ScanResultView::Context context;
    context.successMode = successMode();
    context.fillColor = successOverlayBackgroundColor();
    context.palette = _theme.config();
    context.translate = [this](const QString &key) { return translate(key); };
    ScanResultView view = ScanResultView::build(currentResult(), context);
    // An equal view sends no signal, so repeated palette or language notices do not redraw the
    // page.
    if (view == _view)
        return;
    _view = std::move(view);
    Q_EMIT viewChanged();
}

QCoro::Task<void> CheckInPageState::cardShown(ScannerOverlay::Kind kind, quint64 card)
{
    // Other kinds leave _greenCard alone; the new card no longer matches it, so its fill is
    // neutral anyway.
    if (kind != ScannerOverlay::Kind::Success)
        co_return;
    _greenCard = card;
    refreshView();
    // A newer success keeps its own full green time.
    const bool elapsed = co_await pauseFor(this, std::chrono::milliseconds(successGreenMs));
    // Only the card that started the wait is cleared: with success on card 1 and then on card 2 a
    // second later, card 1's wait ends while _greenCard is 2, so card 2 stays green.
    if (elapsed && _greenCard == card) {
        _greenCard.reset();
        refreshView();
    }
}

void CheckInPageState::print()
{
    startDetached(QStringLiteral("printNameBadge"), printNameBadge());
}

QCoro::Task<void> CheckInPageState::printNameBadge()
{
    QPointer<CheckInPageState> self(this);
    // The label path is read before the await, so the badge printed is the one of the result shown
    // at the tap.
    const QString labelPath = currentResult() ? currentResult()->labelPath : QString();
    co_await labels().printNameBadge(labelPath);
    // The text field is focused only when the page still exists and there was a label to print.
    if (self && !labelPath.isEmpty())
        focusTextfield();
}

void CheckInPageState::navigateToGuestDetails()
{
    log(QStringLiteral("navigateToGuestDetails()"));
    // With no current result the route gets an empty visitor id.
    _navigation.navigateToNamedRoute(QStringLiteral("/details"), currentResult() ? currentResult()->visitorId : QString());
}

void CheckInPageState::navigateToSettings()
{
    log(QStringLiteral("navigateToSettings()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/settings"));
}

QList<Ticket> CheckInPageState::getTickets() const
{
    return currentResult() && currentResult()->guestInfo ? currentResult()->guestInfo->allTickets() : QList<Ticket>();
}

std::optional<CheckinMode> CheckInPageState::successMode() const
{
    // A success mode exists only while the success overlay is up and a result is held.
    if (overlay() != ScannerOverlay::Kind::Success || !currentResult())
        return std::nullopt;
    return ScanResultView::successModeOf(*currentResult());
}

QString CheckInPageState::getSuccessActionName() const
{
    const std::optional<CheckinMode> mode = successMode();
    return mode ? getCheckinModeName(*mode) : QString();
}

QString CheckInPageState::getCheckinModeName(CheckinMode mode) const
{
    switch (mode) {
    case CheckinMode::checkIn:
        return translate(QStringLiteral("CHECKIN_MODE.CHECK_IN_SUCCESS"));
    case CheckinMode::checkOut:
        return translate(QStringLiteral("CHECKIN_MODE.CHECK_OUT_SUCCESS"));
    case CheckinMode::checkInAndOut:
        return translate(QStringLiteral("CHECKIN_MODE.CHECK_IN_AND_OUT_SUCCESS"));
    // Any other mode has no success text.
    default:
        return QString();
    }
}
