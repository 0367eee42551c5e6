#pragma once

#include "platform/color_scheme_reader.h"

#include <QDBusVariant>

// Reads the colour scheme from the desktop portal's settings over the session bus, and listens for
// its changes once the portal has answered. Every call is asynchronous.
class PortalColorSchemeReader : public ColorSchemeReader
{
    Q_OBJECT
public:
    using ColorSchemeReader::ColorSchemeReader;
    ~PortalColorSchemeReader() override;

    void read() override;

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    bool _listening = false;
};
