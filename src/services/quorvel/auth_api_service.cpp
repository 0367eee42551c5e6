#include "auth_api_service.h"

AuthApiService::AuthApiService()
    : Loggable(QStringLiteral("AuthApiService"))
{
}
