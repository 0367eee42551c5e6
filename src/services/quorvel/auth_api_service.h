#pragma once

#include "services/quorvel/api_service.h"

// The token endpoint calls. Both send the client credentials as HTTP Basic authorisation and
// return the raw answer; neither logs a password, a token or the client secret.
class AuthApiService : private ApiService
{
public:
    static inline const QString tokenPath = QStringLiteral("auth/oauth/token");

    AuthApiService();

    QCoro::Task<HttpResponse> sendManagerPwAuthRequest(QString username, QString password, QString tfaCode);
    QCoro::Task<HttpResponse> sendTokenRefreshRequest(QString refreshToken);

    // "Basic " + Base64(client id ":" client secret) of the build's client.
    static QByteArray clientCredentials();

private:
    QCoro::Task<HttpResponse> sendTokenRequest(QString operation, QList<std::pair<QString, QString>> fields);
};
