/*
 * Keeps the auth token split over two stores: the token texts in the CredentialStore, and the
 * expiry values as integers in the KeyValueStore. Each public operation first awaits
 * ensureSecretsMoved. That one-time move is guarded by a three-state flag and the
 * migrationFinished signal, so concurrent callers wait for a move already running. A persistence
 * failure reported by the credential store shows one notice per run.
 */
#include "auth_token_service.h"

#include "di/locator.h"
#include "platform/credential_store.h"
#include "base/exceptions.h"
#include "platform/key_value_store.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"

#include <qcoro/qcorosignal.h>

namespace {
// Shown once when the keyring cannot keep the sign-in; a table may override the text.
const QString notPersistentKey = QStringLiteral("LOGIN.SIGN_IN_NOT_PERSISTENT");
const QString notPersistentText =
    QStringLiteral("Die Anmeldung kann auf diesem Gerät nicht gespeichert werden und endet mit dem Neustart der App.");
} // namespace

AuthTokenService::AuthTokenService()
    : Loggable(QStringLiteral("AuthTokenService"))
    , _settings(getIt<KeyValueStore>())
    , _credentials(getIt<CredentialStore>())
    , _l10n(getIt<LocalizationService>())
    , _snackbar(getIt<SnackbarService>())
{
    connect(&_credentials, &CredentialStore::persistenceUnavailable, this, &AuthTokenService::onPersistenceUnavailable);
}

void AuthTokenService::onPersistenceUnavailable(const QString &reason)
{
    // Only the first report is logged and shown; later reasons are dropped.
    if (_persistenceNoticeShown)
        return;
    _persistenceNoticeShown = true;
    logError(QStringLiteral("persistenceUnavailable(): Error: sign-in kept in memory only: ") + reason);
    QString text = notPersistentText;
    const QString translated = _l10n.translate(notPersistentKey);
    // translate returning the key itself means no table entry exists, so the built-in text is
    // kept.
    if (translated != notPersistentKey)
        text = translated;
    _snackbar.showSnackBar(text);
}

QCoro::Task<void> AuthTokenService::ensureSecretsMoved()
{
    if (_migration == Migration::Done)
        co_return;
    if (_migration == Migration::Running) {
        // Another operation is moving them: wait, so nobody reads the credential store half-filled
        // or has a fresh token overwritten by the old one.
        co_await qCoro(this, &AuthTokenService::migrationFinished);
        co_return;
    }
    // Nothing to move, for example on a fresh installation, so the flag goes to Done without
    // touching the credential store.
    if (!_settings.contains(accessTokenKey) && !_settings.contains(refreshTokenKey)) {
        _migration = Migration::Done;
        co_return;
    }
    // Set before the first wait, so a second caller sees Running and waits for the signal instead
    // of starting its own move.
    _migration = Migration::Running;
    try {
        // Built outside the co_await: GCC 12 rejects a braced list inside the awaited call.
        QStringList keys{accessTokenKey, refreshTokenKey};
        const int moved = co_await moveSecretsFromSettings(_settings, _credentials, std::move(keys));
        log(QStringLiteral("ensureSecretsMoved(): moved from settings: ") + QString::number(moved));
    } catch (const std::exception &e) {
        logError(QStringLiteral("ensureSecretsMoved(): Error: could not move token texts"));
        logError(QStringLiteral("ensureSecretsMoved(): Ex: ") + exceptionText(e));
        // A secret must not stay in the plain file even when moving failed.
        _settings.remove(accessTokenKey);
        _settings.remove(refreshTokenKey);
    }
    // Done even after a failure, so the move is not retried in this run; the signal wakes every
    // waiting caller.
    _migration = Migration::Done;
    Q_EMIT migrationFinished();
}

QCoro::Task<AuthToken> AuthTokenService::getAuthToken()
{
    co_await ensureSecretsMoved();
    AuthToken token;
    // A missing or unreadable entry gives an empty text rather than an error.
    token.accessToken = (co_await _credentials.read(accessTokenKey)).value_or(QString());
    token.refreshToken = (co_await _credentials.read(refreshTokenKey)).value_or(QString());
    token.expiresIn = _settings.getInt(expiresInKey).value_or(-1);
    token.expirationDate = QDateTime::fromMSecsSinceEpoch(_settings.getInt(expirationDateKey).value_or(-1));
    co_return token;
}

QCoro::Task<void> AuthTokenService::saveAuthToken(AuthToken token)
{
    co_await ensureSecretsMoved();
    // The settings values are written at once, before the two credential writes are awaited.
    _settings.setInt(expiresInKey, token.expiresIn);
    _settings.setInt(expirationDateKey, token.expirationDate.toMSecsSinceEpoch());
    co_await _credentials.write(accessTokenKey, token.accessToken);
    co_await _credentials.write(refreshTokenKey, token.refreshToken);
}

QCoro::Task<void> AuthTokenService::clearAuthToken()
{
    co_await ensureSecretsMoved();
    // The token texts are removed first, then the two settings entries.
    co_await _credentials.remove(accessTokenKey);
    co_await _credentials.remove(refreshTokenKey);
    _settings.remove(expiresInKey);
    _settings.remove(expirationDateKey);
}
