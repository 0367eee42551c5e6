#include "kiosk_window_lock_state.h"

#include "di/locator.h"
#include "kiosk_lock_state.h"
#include "numeric_keypad_state.h"
#include "services/local/navigation_service.h"
#include "states/kiosk_model.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>

KioskWindowLockState::KioskWindowLockState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("KioskWindowLock"))
    , _kiosk(getIt<KioskModel>())
    , _navigation(getIt<NavigationService>())
    , _keypad(new NumericKeypadState(this))
{
    connect(&_kiosk, &KioskModel::lockedChanged, this, &KioskWindowLockState::follow);
    connect(_keypad, &NumericKeypadState::unlocked, this, &KioskWindowLockState::onUnlocked);
    connect(_keypad, &NumericKeypadState::idle, this, &KioskWindowLockState::keypadDone);
}

KioskWindowLockState::~KioskWindowLockState()
{
    if (_filtering)
        qApp->removeEventFilter(this);
}

QQuickWindow *KioskWindowLockState::window() const
{
    return _window.data();
}

void KioskWindowLockState::setWindow(QQuickWindow *window)
{
    if (_window == window)
        return;
    if (_window)
        disconnect(_window, nullptr, this, nullptr);
    _window = window;
    _saved.reset();
    if (_window)
        connect(_window, &QWindow::visibilityChanged, this, &KioskWindowLockState::keepFullScreen);
    Q_EMIT windowChanged();
    follow();
}

bool KioskWindowLockState::locked() const
{
    return _kiosk.locked();
}

void KioskWindowLockState::follow()
{
    const bool lock = _kiosk.locked() && _window;
    if (lock != _filtering) {
        // On the application: shortcuts are looked up before the window sees a key, and their
        // override events go to the focused item, not to the window.
        if (lock)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        _filtering = lock;
    }
    if (lock && !_saved) {
        _saved = Saved{_window->visibility(), _window->geometry()};
        log(QStringLiteral("follow(): full screen while the kiosk is locked"));
        _window->showFullScreen();
    } else if (!lock && _saved && _window) {
        const Saved saved = *_saved;
        _saved.reset();
        log(QStringLiteral("follow(): the window as it was"));
        if (saved.visibility == QWindow::FullScreen) {
            _window->showFullScreen();
        } else if (saved.visibility == QWindow::Maximized) {
            _window->showMaximized();
        } else {
            _window->showNormal();
            _window->setGeometry(saved.geometry);
        }
    }
    if (!_kiosk.locked()) {
        Q_EMIT keypadDone();
    }
    Q_EMIT lockedChanged();
}

void KioskWindowLockState::keepFullScreen(QWindow::Visibility visibility)
{
    // The window manager minimised the window or took full screen away (a desktop shortcut, a
    // monitor change): while the kiosk holds it, the window takes it back. Hidden means closed or
    // taken down, which is not this class's to undo.
    // Hidden first: a window being destroyed reports it, and is no QQuickWindow any more.
    if (visibility == QWindow::Hidden || visibility == QWindow::FullScreen || !_kiosk.locked() || !_saved || !_window)
        return;
    log(QStringLiteral("keepFullScreen(): the window left full screen; back to full screen"));
    // After the window manager has finished with its own change.
    QTimer::singleShot(0, this, [this] {
        if (_window && _kiosk.locked() && _saved && _window->visibility() != QWindow::FullScreen && _window->isVisible())
            _window->showFullScreen();
    });
}

bool KioskWindowLockState::isLeavingInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Back:
        case Qt::Key_Forward:
        case Qt::Key_Close:
        case Qt::Key_Exit:
        case Qt::Key_Cancel:
            return true;
        case Qt::Key_Backspace:
            // Some platforms bind "back" to Backspace; here it edits the scanner field and the keypad.
            return false;
        case Qt::Key_F4:
            if (key->modifiers() & Qt::AltModifier)
                return true;
            break;
        default:
            break;
        }
        return key->matches(QKeySequence::Back) || key->matches(QKeySequence::Forward) || key->matches(QKeySequence::Close)
            || key->matches(QKeySequence::Quit) || key->matches(QKeySequence::Cancel);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        return mouse->button() == Qt::BackButton || mouse->button() == Qt::ForwardButton;
    }
    default:
        return false;
    }
}

bool KioskWindowLockState::eventFilter(QObject *watched, QEvent *event)
{
    if (!_kiosk.locked())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close && watched == _window) {
        event->ignore();
        log(QStringLiteral("eventFilter(): a request to close the window asks for the PIN"));
        _closeAfterUnlock = true;
        _keypad->setPin(_kiosk.pin());
        _keypad->restart();
        Q_EMIT keypadRequested();
        return true;
    }
    if (isLeavingInput(event)) {
        // Accepting the override keeps any shortcut bound to the key from firing; the key event
        // that follows is swallowed here as well.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void KioskWindowLockState::keypadClosed()
{
    _closeAfterUnlock = false;
    _keypad->stop();
}

void KioskWindowLockState::onUnlocked()
{
    const bool close = _closeAfterUnlock;
    _closeAfterUnlock = false;
    log(QStringLiteral("onUnlocked()"));
    KioskLockState::leaveKiosk(_kiosk, _navigation);
    if (close && _window) {
        // After the keypad has finished its own handling of the key.
        QPointer<QQuickWindow> window = _window;
        QTimer::singleShot(0, this, [window] {
            if (window)
                window->close();
        });
    }
}
