#include "auth_token_service.h"

AuthTokenService::AuthTokenService()
    : Loggable(QStringLiteral("AuthTokenService"))
{
}

QCoro::Task<AuthToken> AuthTokenService::getAuthToken()
{
    co_return AuthToken{};
}

QCoro::Task<void> AuthTokenService::saveAuthToken(AuthToken)
{
    co_return;
}

QCoro::Task<void> AuthTokenService::clearAuthToken()
{
    co_return;
}
