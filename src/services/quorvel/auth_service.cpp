/*
 * Handles sign-in, token checks and refresh, sign-out and switching servers on top of the token
 * store. Token answers are parsed and saved through saveTokenAnswer. Sign-in changes are announced
 * through the authStream signal, always queued, so listeners run only after control returns to the
 * event loop. Network failures during sign-in become synthetic 400 answers, while a failed refresh
 * clears the stored token.
 */
#include "auth_service.h"

#include "base/codecs.h"
#include "base/exceptions.h"
#include "base/owned_pause.h"
#include "di/locator.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/api_service.h"
#include "services/quorvel/auth_api_service.h"
#include "services/quorvel/localization_service.h"

#include <QTimer>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {
HttpResponse syntheticAnswer(const QByteArray &error)
{
    // Shaped like a refused login, with status 400 and a body of {"error":"<text>"}, so the login
    // screen handles an unreachable server through the same path as a rejected request.
    return HttpResponse{400, {{"content-type", "application/json"}}, R"({"error":")" + error + R"("})"};
}

} // namespace

AuthService::AuthService()
    : Loggable(QStringLiteral("AuthService"))
    , _api(getIt<AuthApiService>())
    , _tokens(getIt<AuthTokenService>())
    , _domains(getIt<DomainService>())
    , _snackbar(getIt<SnackbarService>())
    , _http(getIt<HttpClient>())
    , _l10n(getIt<LocalizationService>())
{
}

QCoro::Task<void> AuthService::saveTokenAnswer(const HttpResponse &response)
{
    AuthToken token = AuthToken::fromTokenAnswer(response.body, QDateTime::currentDateTime());
    co_await _tokens.saveAuthToken(std::move(token));
}

QCoro::Task<HttpResponse> AuthService::authenticateWithPw(QString email, QString password, QString tfaCode)
{
    log(QStringLiteral("authenticateWithPw(): ") + logValue(email));
    try {
        HttpResponse response = co_await _api.sendManagerPwAuthRequest(email, password, tfaCode);
        printRes(response, QStringLiteral("authenticateWithPw"), true);
        // A non-200 answer is handed back unchanged; no token is saved and no event is sent.
        if (response.statusCode != 200)
            co_return response;
        // Saved before the event is queued, so listeners that read the token find the new one.
        co_await saveTokenAnswer(response);
        _snackbar.showSnackBar(_l10n.translate(QStringLiteral("LOGIN.LOGIN_SUCCESS")), false, true);
        triggerAuthEvent(true);
        co_return response;
    } catch (const TypeError &) {
        // A 200 without usable token texts is a server fault the login screen reports itself.
        throw;
    } catch (const NetworkException &e) {
        // Reached only for network failures. The clauses are tried in order, so this one has to
        // stay above the general std::exception clause to give its own answer.
        logError(QStringLiteral("authenticateWithPw(): Error: Failed to Connect with Auth Server!"));
        logError(QStringLiteral("authenticateWithPw(): Ex: ") + exceptionText(e));
        co_return syntheticAnswer("NoInternet");
    } catch (const std::exception &e) {
        logError(QStringLiteral("authenticateWithPw(): Error: Failed to Authenticate with Pw!"));
        logError(QStringLiteral("authenticateWithPw(): Ex: ") + exceptionText(e));
        co_return syntheticAnswer("UnexpectedError");
    }
}

bool AuthService::isLoggedIn(const AuthToken &token) const
{
    const QDateTime now = QDateTime::currentDateTime();
    // Computed before the checks so that it can be logged. A token counts only when it expires
    // more than minimumRemainingSeconds from now; for example, with a 60-second limit, a token 30
    // s from expiry already fails.
    const bool afterLimit = token.expirationDate > now.addSecs(minimumRemainingSeconds);
    log(QStringLiteral("isLoggedIn()"));
    log(QStringLiteral("isLoggedIn(): ExpiresIn: ") + QString::number(token.expiresIn));
    log(QStringLiteral("isLoggedIn(): Current Date: ") + QString::number(now.toMSecsSinceEpoch()));
    log(QStringLiteral("isLoggedIn(): Expiration Date is after: ") + boolText(afterLimit));
    // Any of these marks an incomplete or absent token and wins over the expiry date.
    if (token.accessToken.isEmpty() || token.refreshToken.isEmpty() || token.expiresIn == -1)
        return false;
    return afterLimit;
}

QCoro::Task<AuthToken> AuthService::getAuthTokenFromLocalStorage()
{
    co_return co_await _tokens.getAuthToken();
}

QCoro::Task<void> AuthService::checkTokenValidity()
{
    log(QStringLiteral("checkTokenValidity()"));
    AuthToken token = co_await _tokens.getAuthToken();
    // No access token means nobody is signed in, so there is nothing to test or refresh.
    if (token.accessToken.isEmpty())
        co_return;
    const bool accepted = co_await testTokenValidityWithReq();
    // The refresh uses the token read above, with its refresh token, and checkTokenValidity
    // returns without waiting for it.
    if (!accepted) {
        // Runs on in the background.
        startDetached(QStringLiteral("refreshAuthToken"), refreshAuthToken(std::move(token)));
    }
}

QCoro::Task<bool> AuthService::testTokenValidityWithReq()
{
    // Builds its own address here; exceptions from the HTTP client are not caught and reach
    // checkTokenValidity.
    const QString url = co_await _domains.getDomain() + QStringLiteral("auth/accounts");
    log(QStringLiteral("testTokenValidityWithReq()"));
    log(QStringLiteral("testTokenValidityWithReq(): req: ") + logValue(url));
    const AuthToken token = co_await _tokens.getAuthToken();
    if (token.accessToken.isEmpty())
        co_return false;
    // Not through ApiService::sendAuthorised: without a token nothing is sent, and the request is
    // logged by the line above, not by a "Req:" line.
    HttpRequest request{"GET", url, ApiService::bearerHeaders(token.accessToken), std::nullopt};
    const HttpResponse response = co_await _http.send(std::move(request));
    printRes(response, QStringLiteral("testTokenValidityWithReq"));
    // Only 200 counts as accepted; any other status, whether 401 or a server error, leads
    // checkTokenValidity to refresh.
    co_return response.statusCode == 200;
}

QCoro::Task<void> AuthService::refreshAuthToken(AuthToken token)
{
    log(QStringLiteral("refreshAuthToken(): Refresh Token: "));
    try {
        // Thrown so that a token without a refresh part takes the same path as a refused refresh:
        // it is logged, then cleared.
        if (token.refreshToken.isEmpty())
            throw StationException(QStringLiteral("No RefreshToken in Local Storage"));
        const HttpResponse response = co_await _api.sendTokenRefreshRequest(token.refreshToken);
        // Logs the status only, since the body holds the new tokens.
        printRes(response, QStringLiteral("refreshAuthToken"), true);
        AuthToken::decodeTokenAnswer(response.body);
        if (response.statusCode != 200) {
            log(QStringLiteral("refreshAuthToken(): Refresh Token was unsuccessfull"));
            throw StationException(QStringLiteral("Invalid RefreshToken"));
        }
        log(QStringLiteral("refreshAuthToken(): Refresh Token was successfull"));
        co_await saveTokenAnswer(response);
        log(QStringLiteral("refreshAuthToken(): Succesfully refreshed and saved token"));
        // Only success returns here; every failure falls through to clearing the stored token,
        // which leaves no stored sign-in.
        co_return;
    } catch (const std::exception &e) {
        // Any failure, program errors included: this task often runs without a waiter.
        logError(QStringLiteral("refreshAuthToken(): Error: Failed to refresh AuthToken: ") + exceptionText(e));
    }
    try {
        // A separate try, so a failing clear is logged instead of escaping from a task that may
        // have no waiter.
        co_await clearAuthTokenFromLocalStorage();
    } catch (const std::exception &e) {
        logError(QStringLiteral("refreshAuthToken(): Ex: ") + exceptionText(e));
    }
}

QCoro::Task<void> AuthService::clearAuthTokenFromLocalStorage()
{
    log(QStringLiteral("clearAuthTokenFromLocalStorage(): Deleting Auth Token"));
    co_await _tokens.clearAuthToken();
}

QCoro::Task<bool> AuthService::testInternet()
{
    log(QStringLiteral("testInternet()"));
    try {
        const QString url = co_await _domains.getDomain() + QStringLiteral("auth");
        log(QStringLiteral("testInternet(): test url: ") + logValue(url));
        // No headers at all: reachability needs no authorisation.
        HttpRequest request{"GET", url, {}, std::nullopt};
        const HttpResponse response = co_await _http.send(std::move(request));
        printRes(response, QStringLiteral("testInternet"));
        co_return response.statusCode == 200;
    } catch (const std::exception &e) {
        logError(QStringLiteral("testInternet(): Error: Server not reachable"));
        logError(QStringLiteral("testInternet(): Ex: ") + exceptionText(e));
        co_return false;
    }
}

QCoro::Task<void> AuthService::logOut()
{
    using namespace std::chrono_literals;
    log(QStringLiteral("logOut()"));
    // The notice and the event come first; the token is only removed after the pause.
    _snackbar.showSnackBar(_l10n.translate(QStringLiteral("LOGIN.LOGOUT_SUCCESS")));
    triggerAuthEvent(false);
    // The router leaves the signed-in screens first; requests still under way keep their token.
    const bool elapsed = co_await pauseFor(this, 1s);
    // When the pause ends early, the token is kept and nothing more happens.
    if (!elapsed)
        co_return;
    try {
        co_await clearAuthTokenFromLocalStorage();
    } catch (const std::exception &e) {
        logError(QStringLiteral("logOut(): Error: Failed to clear the token"));
        logError(QStringLiteral("logOut(): Ex: ") + exceptionText(e));
    }
}

void AuthService::triggerAuthEvent(bool signedIn)
{
    log(QStringLiteral("triggerAuthEvent(): ") + boolText(signedIn));
    // Queued, so listeners never run inside the caller; for example, they do not run before
    // authenticateWithPw has returned its answer.
    QMetaObject::invokeMethod(this, [this, signedIn] { Q_EMIT authStream(signedIn); }, Qt::QueuedConnection);
}

void AuthService::printRes(const HttpResponse &response, const QString &operation, bool statusOnly) const
{
    // With statusOnly set, headers and body stay out of the log; the token calls use this because
    // their bodies hold tokens.
    if (!statusOnly)
        log(operation + QStringLiteral("(): Headers: ") + response.headersText());
    log(operation + QStringLiteral("(): Status: ") + QString::number(response.statusCode));
    if (!statusOnly)
        log(operation + QStringLiteral("(): Body: ") + bodyForLog(response.body));
}

QCoro::Task<bool> AuthService::switchServer(QString url, bool whileRunning)
{
    const QString next = _domains.cleanInput(url);
    // An empty result from cleanInput means the input is not usable as a server address; nothing
    // changes.
    if (next.isEmpty()) {
        logError(QStringLiteral("switchServer(): Error: not a server address: '") + url + QStringLiteral("'"));
        co_return false;
    }
    const QString current = co_await _domains.getDomain();
    // The same server keeps the sign-in as it is.
    if (next == current)
        co_return true;
    const AuthToken token = co_await _tokens.getAuthToken();
    // Either token counts, since a refresh token alone could still get a new sign-in from the old
    // server.
    if (!token.accessToken.isEmpty() || !token.refreshToken.isEmpty()) {
        if (whileRunning) {
            logError(QStringLiteral("switchServer(): Error: not switching to ") + next + QStringLiteral(" while signed in to ")
                     + current + QStringLiteral("; sign out first"));
            co_return false;
        }
        log(QStringLiteral("switchServer(): the sign-in at ") + current + QStringLiteral(" does not count at ") + next
            + QStringLiteral(", clearing it"));
        // Cleared before the address changes, so the old sign-in is never stored alongside the new
        // server; if clearing throws, the address stays as it was.
        co_await clearAuthTokenFromLocalStorage();
    }
    co_await _domains.setDomain(next);
    co_return true;
}
