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

    AuthService &_auth;
    KeyValueStore &_store;
    LocalizationService &_l10n;
    State _state = State::Checking;
    bool _attempting = false;
};
