#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The platform's push messaging service, as far as the station needs it: this installation's
// device token, if the platform issues one.
class PushTokenSource
{
public:
    virtual ~PushTokenSource() = default;
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
};

// The desktop has no push messaging service: there is never a device token.
class DesktopPushTokenSource : public PushTokenSource
{
public:
    QCoro::Task<std::optional<QString>> getToken() override { co_return std::nullopt; }
};
