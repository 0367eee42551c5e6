/*
 * Checks how the token store splits a token across two back ends. The access and refresh texts go
 * only to the credential store, while expires_in and the expiry in epoch milliseconds go to the
 * key-value store. The tests also cover the defaults for an empty store, moving token texts an
 * older installation left in the settings, and a credential store that cannot be used. Each slot
 * builds its own TestEnvironment and reads both stores directly to see where each value ended up.
 */
#include "di/locator.h"
#include "memory_credential_store.h"
#include "memory_key_value_store.h"
#include "services/local/auth_token_service.h"
#include "services/local/snackbar_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

class TestAuthTokenService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With nothing stored, the token reads as empty texts, expiresIn -1 and an expiry of -1 ms
    // since the epoch, which isLoggedIn treats as signed out.
    void emptyStoreGivesDefaults()
    {
        TestEnvironment env;
        env.setupLocator();
        const AuthToken token = waitTask(getIt<AuthTokenService>().getAuthToken());
        QCOMPARE(token.accessToken, QString());
        QCOMPARE(token.refreshToken, QString());
        QCOMPARE(token.expiresIn, -1);
        QCOMPARE(token.expirationDate.toMSecsSinceEpoch(), -1);
    }

    void secretsGoToCredentialStoreOnly()
    {
        TestEnvironment env;
        env.setupLocator();
        AuthTokenService &tokens = getIt<AuthTokenService>();
        // The millisecond part (…123) checks that the expiry keeps millisecond precision through
        // the integer store and back.
        const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(1714564800123);
        waitTask(tokens.saveAuthToken({QStringLiteral("acc-1"), QStringLiteral("ref-1"), 36000, expiry}));

        QCOMPARE(env.credentials().values().value(QStringLiteral("access_token")), QStringLiteral("acc-1"));
        QCOMPARE(env.credentials().values().value(QStringLiteral("refresh_token")), QStringLiteral("ref-1"));
        QVERIFY(!env.store().contains(QStringLiteral("access_token")));
        QVERIFY(!env.store().contains(QStringLiteral("refresh_token")));
        QCOMPARE(env.store().getInt(QStringLiteral("expires_in")), 36000);
        QCOMPARE(env.store().getInt(QStringLiteral("expiration_date")), 1714564800123);

        const AuthToken read = waitTask(tokens.getAuthToken());
        QCOMPARE(read.accessToken, QStringLiteral("acc-1"));
        QCOMPARE(read.refreshToken, QStringLiteral("ref-1"));
        QCOMPARE(read.expiresIn, 36000);
        QCOMPARE(read.expirationDate, expiry);

        // After clearAuthToken, neither back end holds any key, and a read falls back to the -1
        // default.
        waitTask(tokens.clearAuthToken());
        QVERIFY(env.credentials().values().isEmpty());
        QVERIFY(env.storedKeys().isEmpty());
        QCOMPARE(waitTask(tokens.getAuthToken()).expiresIn, -1);
    }

    // An older installation kept the token texts in the settings file.
    void tokenTextsInSettingsAreMoved()
    {
        // The values are written before setupLocator, so the old layout is already present when
        // the service first reads.
        TestEnvironment env;
        env.store().setString(QStringLiteral("access_token"), QStringLiteral("old-acc"));
        env.store().setString(QStringLiteral("refresh_token"), QStringLiteral("old-ref"));
        env.store().setInt(QStringLiteral("expires_in"), 36000);
        env.setupLocator();

        const AuthToken token = waitTask(getIt<AuthTokenService>().getAuthToken());
        QCOMPARE(token.accessToken, QStringLiteral("old-acc"));
        QCOMPARE(token.refreshToken, QStringLiteral("old-ref"));
        QCOMPARE(token.expiresIn, 36000);
        // Reading moves the texts: they leave the settings store, and the refresh text appears in
        // the credential store.
        QVERIFY(!env.store().contains(QStringLiteral("access_token")));
        QVERIFY(!env.store().contains(QStringLiteral("refresh_token")));
        QCOMPARE(env.credentials().values().value(QStringLiteral("refresh_token")), QStringLiteral("old-ref"));
    }

    void unavailableKeyringGivesOneNeutralNotice()
    {
        TestEnvironment env;
        env.setupLocator();
        // setUnavailable makes the credential store refuse use after the locator is set up.
        env.credentials().setUnavailable(true);
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        AuthTokenService &tokens = getIt<AuthTokenService>();
        waitTask(tokens.saveAuthToken({QStringLiteral("a"), QStringLiteral("r"), 36000, QDateTime::currentDateTime()}));
        waitTask(tokens.saveAuthToken({QStringLiteral("b"), QStringLiteral("s"), 36000, QDateTime::currentDateTime()}));
        // Two saves give only one notice, so the notice is not repeated for each save.
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Neutral);
        QVERIFY(!notices.first().at(0).toString().isEmpty());
        // Still usable for this run.
        QCOMPARE(waitTask(tokens.getAuthToken()).accessToken, QStringLiteral("b"));
    }
};

QTEST_GUILESS_MAIN(TestAuthTokenService)
#include "tst_auth_token_service.moc"
