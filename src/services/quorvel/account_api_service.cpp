#include "account_api_service.h"

AccountApiService::AccountApiService()
    : Loggable(QStringLiteral("AccountApiService"))
{
}
