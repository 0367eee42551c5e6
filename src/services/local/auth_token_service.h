#pragma once

#include "entities/quorvel/auth/auth_token.h"
#include "services/local/logging_service.h"

#include <qcoro/qcorotask.h>

// The stored token: the two token texts in the credential store, "expires_in" and
// "expiration_date" in the settings store.
class AuthTokenService : private Loggable
{
public:
    AuthTokenService();

    QCoro::Task<AuthToken> getAuthToken();
    QCoro::Task<void> saveAuthToken(AuthToken token);
    QCoro::Task<void> clearAuthToken();
};
