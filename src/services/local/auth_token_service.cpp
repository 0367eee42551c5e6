#include "auth_token_service.h"

AuthTokenService::AuthTokenService()
    : Loggable(QStringLiteral("AuthTokenService"))
{
}
