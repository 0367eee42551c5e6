/*
 * Drives the notice bar from SnackbarService requests. show stores the screened text and kind,
 * restarts one single-shot timer and emits changed. The timer or a swipe then calls dismiss. The
 * colour is looked up in the current theme's extras on each read, so QML picks it up through the
 * shared changed signal.
 */
#include "notice_bar_state.h"

#include "base/bounded_text.h"
#include "config/style_config.h"
#include "di/locator.h"
#include "states/theme_model.h"

NoticeBarState::NoticeBarState(QObject *parent)
    : QObject(parent)
{
    // The timer restarts in show, so a newer notice gets its full 3000 ms from its own arrival
    // rather than what was left of the one it replaces.
    _timer.setSingleShot(true);
    _timer.setInterval(durationMs);
    connect(&_timer, &QTimer::timeout, this, &NoticeBarState::dismiss);
    connect(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested, this, &NoticeBarState::show);
}

QColor NoticeBarState::color() const
{
    return colorFor(_kind, getIt<ThemeModel>().extras());
}

QColor NoticeBarState::colorFor(SnackbarService::Kind kind, const StyleExtras &extras)
{
    switch (kind) {
    case SnackbarService::Kind::Error:
        return extras.noticeError;
    case SnackbarService::Kind::Success:
        return extras.noticeSuccess;
    case SnackbarService::Kind::Neutral:
        break;
    }
    // Grey for everything that is neither.
    return extras.noticeNeutral;
}

void NoticeBarState::show(const QString &message, SnackbarService::Kind kind)
{
    // Notices may carry a server's error text.
    _message = screenText(message);
    _kind = kind;
    _shown = true;
    _timer.start();
    Q_EMIT changed();
}

void NoticeBarState::dismiss()
{
    _timer.stop();
    // A second dismiss, such as a swipe after the timer fired, emits nothing.
    if (!_shown)
        return;
    _shown = false;
    Q_EMIT changed();
}
