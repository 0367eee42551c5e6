#pragma once

#include "platform/wake_lock.h"

#include <QStringList>

// A keep-screen-on lock that only remembers its state and the calls it got ("enable", "disable").
class RecordingWakeLock : public WakeLock
{
public:
    bool isEnabled() const override { return enabled; }
    void enable() override
    {
        enabled = true;
        calls.append(QStringLiteral("enable"));
    }
    void disable() override
    {
        enabled = false;
        calls.append(QStringLiteral("disable"));
    }

    bool enabled = false;
    QStringList calls;
};
