#pragma once

#include "services/local/logging_service.h"

#include "numeric_keypad_state.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <optional>

class KioskModel;
class NavigationService;

// What a self-service terminal expects of its window while the kiosk is locked: full screen, taken
// back when the window manager minimises the window or ends full screen; the
// keys and mouse buttons that mean "back" or "close" (Escape, Back, Alt+Left, the mouse's back
// button, Ctrl+W, Ctrl+Q, ...) reach nothing; a request to close the window is refused and asks
// for the PIN instead. With the right PIN the kiosk ends and the window closes as it was asked
// to. Leaving the kiosk gives the window back its state from before (windowed, maximised, size).
//
// One per window, made by KioskWindowGuard.qml in the main window, so it outlives the pages and
// the rebuilt application frame.
class KioskWindowLockState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    // The keypad of the sheet a close request opens.
    Q_PROPERTY(NumericKeypadState *keypad READ keypad CONSTANT)
public:
    explicit KioskWindowLockState(QObject *parent = nullptr);
    ~KioskWindowLockState() override;

    QQuickWindow *window() const;
    void setWindow(QQuickWindow *window);
    bool locked() const;
    NumericKeypadState *keypad() const { return _keypad; }

    // The sheet was closed without the PIN: a later unlock through the kiosk page keeps the
    // window open.
    Q_INVOKABLE void keypadClosed();

    // Whether the event is one of those that mean "back" or "close" to a window.
    static bool isLeavingInput(const QEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void windowChanged();
    void lockedChanged();
    // To the view: open the PIN sheet.
    void keypadRequested();
    // To the view: the kiosk has ended; close the sheet.
    void keypadDone();

private:
    void follow();
    void keepFullScreen(QWindow::Visibility visibility);
    void onUnlocked();

    KioskModel &_kiosk;
    NavigationService &_navigation;
    NumericKeypadState *_keypad;
    QPointer<QQuickWindow> _window;
    // The window as it was before the kiosk took it; set while the kiosk holds it.
    struct Saved
    {
        QWindow::Visibility visibility;
        QRect geometry;
    };
    std::optional<Saved> _saved;
    bool _filtering = false;
    // The PIN sheet was opened by a close request, so the right PIN closes the window too.
    bool _closeAfterUnlock = false;
};
