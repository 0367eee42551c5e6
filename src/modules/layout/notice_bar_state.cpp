#include "notice_bar_state.h"

#include "base/bounded_text.h"
#include "config/style_config.h"
#include "di/locator.h"

NoticeBarState::NoticeBarState(QObject *parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    _timer.setInterval(durationMs);
    connect(&_timer, &QTimer::timeout, this, &NoticeBarState::dismiss);
    connect(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested, this, &NoticeBarState::show);
}

QColor NoticeBarState::colorFor(SnackbarService::Kind kind)
{
    switch (kind) {
    case SnackbarService::Kind::Error:
        return StyleColors::red;
    case SnackbarService::Kind::Success:
        return StyleColors::green;
    case SnackbarService::Kind::Neutral:
        break;
    }
    // Grey for everything that is neither: the same in both palettes.
    return QColor::fromRgba(0xFFBDBDBD);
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
    if (!_shown)
        return;
    _shown = false;
    Q_EMIT changed();
}
