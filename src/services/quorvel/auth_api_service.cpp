/*
 * Builds the two OAuth token requests as form posts to tokenPath under the stored base address.
 * Each one authenticates the client with HTTP Basic credentials from the build configuration and
 * sends its form fields through ApiService::send, which logs only the address. No user token is
 * involved, so the constructor leaves the token store out.
 */
#include "auth_api_service.h"

#include "config/build_config.h"

AuthApiService::AuthApiService()
    : ApiService(QStringLiteral("AuthApiService"))
{
}

QByteArray AuthApiService::clientCredentials()
{
    const QByteArray pair = QByteArray(BuildConfig::clientId) + ':' + QByteArray(BuildConfig::clientSecret);
    // Recomputed on every call from the build constants; the result goes only into the header and
    // never into the log.
    return "Basic " + pair.toBase64();
}

QCoro::Task<HttpResponse> AuthApiService::sendTokenRequest(QString operation, QList<std::pair<QString, QString>> fields)
{
    const QString url = co_await serverAddress(tokenPath);
    HttpHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}, {"authorization", clientCredentials()}};
    co_return co_await send(operation, HttpRequest::withForm(url, std::move(headers), fields));
}

QCoro::Task<HttpResponse> AuthApiService::sendManagerPwAuthRequest(QString username, QString password, QString tfaCode)
{
    log(QStringLiteral("sendManagerPwAuthRequest(): ") + logValue(username));
    // Uses the grant type "password" with scope "app"; tfaCode is sent whatever its value, and
    // only the username reaches the log.
    QList<std::pair<QString, QString>> fields{{QStringLiteral("username"), username},
                                              {QStringLiteral("password"), password},
                                              {QStringLiteral("scope"), QStringLiteral("app")},
                                              {QStringLiteral("grant_type"), QStringLiteral("password")},
                                              {QStringLiteral("tfaCode"), tfaCode}};
    co_return co_await sendTokenRequest(QStringLiteral("sendManagerPwAuthRequest"), std::move(fields));
}

QCoro::Task<HttpResponse> AuthApiService::sendTokenRefreshRequest(QString refreshToken)
{
    log(QStringLiteral("sendTokenRefreshRequest()"));
    // Same endpoint and scope as the password request; only the grant type and the refresh token
    // differ.
    QList<std::pair<QString, QString>> fields{{QStringLiteral("refresh_token"), refreshToken},
                                              {QStringLiteral("scope"), QStringLiteral("app")},
                                              {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    co_return co_await sendTokenRequest(QStringLiteral("sendTokenRefreshRequest"), std::move(fields));
}
