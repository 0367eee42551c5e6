#pragma once

#include "platform/push_token_source.h"

// A push messaging service that issues the token it is given; none unless a test sets one.
class FixedPushTokenSource : public PushTokenSource
{
public:
    QCoro::Task<std::optional<QString>> getToken() override { co_return token; }

    std::optional<QString> token;
};
