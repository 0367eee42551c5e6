#include "account_service.h"

AccountService::AccountService()
    : Loggable(QStringLiteral("AccountService"))
{
}
