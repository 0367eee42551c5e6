#pragma once

#include "entities/quorvel/auth/auth_token.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <qcoro/qcorotask.h>

class CredentialStore;
class KeyValueStore;
class LocalizationService;
class SnackbarService;

// The stored token: the two token texts in the credential store, "expires_in" and
// "expiration_date" in the settings store.
class AuthTokenService : public QObject, private Loggable
{
    Q_OBJECT
public:
    static inline const QString accessTokenKey = QStringLiteral("access_token");
    static inline const QString refreshTokenKey = QStringLiteral("refresh_token");
    static inline const QString expiresInKey = QStringLiteral("expires_in");
    static inline const QString expirationDateKey = QStringLiteral("expiration_date");

    AuthTokenService();

    // Never fails for a missing value: empty texts, -1 and one millisecond before 1970.
    QCoro::Task<AuthToken> getAuthToken();
    // The settings' copy changes at once; the credential store is written before this returns.
    QCoro::Task<void> saveAuthToken(AuthToken token);
    // Removes the four entries one after the other.
    QCoro::Task<void> clearAuthToken();

Q_SIGNALS:
    void migrationFinished();

private:
    // Token texts that an older installation kept in the settings file go to the credential store
    // before the first token operation of this run.
    QCoro::Task<void> ensureSecretsMoved();
    void onPersistenceUnavailable(const QString &reason);

    KeyValueStore &_settings;
    CredentialStore &_credentials;
    LocalizationService &_l10n;
    SnackbarService &_snackbar;
    enum class Migration { Pending, Running, Done };
    Migration _migration = Migration::Pending;
    bool _persistenceNoticeShown = false;
};
