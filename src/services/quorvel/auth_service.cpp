#include "auth_service.h"

AuthService::AuthService()
    : Loggable(QStringLiteral("AuthService"))
{
}
