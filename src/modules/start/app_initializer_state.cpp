#include "app_initializer_state.h"

#include "di/locator.h"
#include "modules/localisation/custom_localisation_state.h"
#include "base/exceptions.h"
#include "platform/key_value_store.h"
#include "services/quorvel/localization_service.h"
#include "services/quorvel/auth_service.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// The attempt main started, until a start screen takes it over.
QPointer<AppInitializerState> firstAttempt;

QCoro::Task<void> readStoredSignIn(AuthService &auth)
{
    co_await auth.getAuthTokenFromLocalStorage();
}
} // namespace

AppInitializerState::AppInitializerState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("AppInitializer"))
    , _auth(getIt<AuthService>())
    , _store(getIt<KeyValueStore>())
    , _l10n(getIt<LocalizationService>())
{
    AppInitializerState *early = firstAttempt.data();
    firstAttempt = nullptr;
    if (early)
        follow(early);
    else
        startDetached(QStringLiteral("_initApp"), _initApp());
}

void AppInitializerState::beginFirstAttempt()
{
    // The keyring's first answer takes longer than the server's; the token check asks for the same
    // sign-in and gets this read's answer.
    ::startDetached(QStringLiteral("AppInitializer"), QStringLiteral("beginFirstAttempt"), readStoredSignIn(getIt<AuthService>()));
    firstAttempt = new AppInitializerState(QCoreApplication::instance());
}

void AppInitializerState::follow(AppInitializerState *early)
{
    _attempting = early->_attempting;
    _state = early->_state;
    if (!_attempting) {
        early->deleteLater();
        return;
    }
    connect(early, &AppInitializerState::stateChanged, this, [this, early] {
        _attempting = false;
        _state = early->_state;
        early->deleteLater();
        Q_EMIT attemptingChanged();
        Q_EMIT stateChanged();
    });
}

QCoro::Task<AppInitializerState::State> AppInitializerState::_initializeApp()
{
    log(QStringLiteral("_initializeApp()"));
    // The services outlive this screen; nothing of the screen is touched after an answer unless
    // it is still there.
    QPointer<AppInitializerState> self(this);
    KeyValueStore &store = _store;
    LocalizationService &l10n = _l10n;
    AuthService &auth = _auth;
    const bool reachable = co_await auth.testInternet();
    try {
        co_await auth.checkTokenValidity();
    } catch (const std::exception &e) {
        // The server could not be reached for the token test: the stored token stays as it is.
        if (self)
            log(QStringLiteral("_initializeApp(): token check failed: ") + exceptionText(e));
    }
    if (!reachable)
        co_return State::Offline;
    co_await CustomLocalisationState::initialise(store, l10n);
    if (self)
        log(QStringLiteral("_initializeApp(): Ready!"));
    co_return State::Ready;
}

QCoro::Task<void> AppInitializerState::_initApp()
{
    QPointer<AppInitializerState> self(this);
    _attempting = true;
    Q_EMIT attemptingChanged();
    State result = State::Offline;
    try {
        result = co_await _initializeApp();
    } catch (const std::exception &e) {
        // Whatever went wrong, the user gets "Try again" rather than an endless spinner.
        if (self)
            logError(QStringLiteral("_initializeApp(): Ex: ") + exceptionText(e));
    }
    if (!self)
        co_return;
    _attempting = false;
    Q_EMIT attemptingChanged();
    _state = result;
    Q_EMIT stateChanged();
}

void AppInitializerState::tryAgain()
{
    if (_attempting)
        return;
    startDetached(QStringLiteral("_initApp"), _initApp());
}
