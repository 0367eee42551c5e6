#pragma once

#include "entities/quorvel/auth/auth_token.h"
#include "platform/http_client.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <qcoro/qcorotask.h>

class AuthApiService;
class AuthTokenService;
class DomainService;
class HttpClient;
class LocalizationService;
class SnackbarService;

// Sign-in, sign-out, token validity and the sign-in event.
class AuthService : public QObject, private Loggable
{
    Q_OBJECT
public:
    // A token counts as signed in only with more than this left.
    static constexpr qint64 minimumRemainingSeconds = 7200;

    AuthService();

    // The answer for the login screen: the server's when it answered other than 200, the server's
    // 200 after the token was stored, or a synthetic 400 with {"error": "NoInternet"} or
    // {"error": "UnexpectedError"}. A 200 without the two token texts fails (TypeError).
    QCoro::Task<HttpResponse> authenticateWithPw(QString email, QString password, QString tfaCode = {});
    bool isLoggedIn(const AuthToken &token) const;
    QCoro::Task<AuthToken> getAuthTokenFromLocalStorage();
    // Start-up check: an access token the server refuses starts a refresh in the background.
    // Fails when the server cannot be reached; the stored token is then left alone.
    QCoro::Task<void> checkTokenValidity();
    // Whether the server accepts the stored access token; connection failures are not caught.
    QCoro::Task<bool> testTokenValidityWithReq();
    // Stores a new token, or clears the stored one; never fails and never emits an event.
    QCoro::Task<void> refreshAuthToken(AuthToken token);
    QCoro::Task<void> clearAuthTokenFromLocalStorage();
    // True exactly when the server answers the reachability request with 200.
    QCoro::Task<bool> testInternet();
    // Emits false at once and clears the stored token one second later.
    QCoro::Task<void> logOut();

    // A server address from the command line. A sign-in belongs to the server that gave it, so
    // its tokens never go to another: at start (`whileRunning` false) a stored sign-in for a
    // different server is cleared before the switch; a running station refuses the switch while
    // a sign-in is stored (staff sign out first). True when the given server is now the current one.
    QCoro::Task<bool> switchServer(QString url, bool whileRunning);
    // Delivered on authStream after the caller has returned.
    void triggerAuthEvent(bool signedIn);
    // Trace of an answer; token endpoint answers (statusOnly) carry secrets in their body and
    // headers, so only their status is written.
    void printRes(const HttpResponse &response, const QString &operation, bool statusOnly = false) const;

Q_SIGNALS:
    // The sign-in event: true after a sign-in, false after a sign-out. Queued, so listeners run
    // after the emitting operation has returned.
    void authStream(bool signedIn);

private:
    // Builds and stores the token of a 200 token answer, expiring now + expires_in.
    QCoro::Task<void> saveTokenAnswer(const HttpResponse &response);

    AuthApiService &_api;
    AuthTokenService &_tokens;
    DomainService &_domains;
    SnackbarService &_snackbar;
    HttpClient &_http;
    LocalizationService &_l10n;
};
