#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AuthService;
class KeyValueStore;
class LocalizationService;

// The start screen: checks that the server answers and the stored sign-in, loads the start
// language, then shows the application (ready) or the "No Internet" page (offline).
class AppInitializerState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool attempting READ attempting NOTIFY attemptingChanged)
public:
    enum class State { Checking, Ready, Offline };
    Q_ENUM(State)

    explicit AppInitializerState(QObject *parent = nullptr);

    // Starts the first attempt before the user interface is loaded (main calls it), so the server
    // and the stored sign-in are checked while the window is being built; the start screen that
    // the interface creates next takes that attempt over instead of starting its own.
    static void beginFirstAttempt();

    State state() const { return _state; }
    bool attempting() const { return _attempting; }

    // Produces the screen that follows the start screen.
    QCoro::Task<State> _initializeApp();
    // "Try again": a new attempt; the offline page stays until it has finished.
    Q_INVOKABLE void tryAgain();

Q_SIGNALS:
    void stateChanged();
    void attemptingChanged();

private:
    QCoro::Task<void> _initApp();
    void follow(AppInitializerState *early);

    AuthService &_auth;
    KeyValueStore &_store;
    LocalizationService &_l10n;
    State _state = State::Checking;
    bool _attempting = false;
};
