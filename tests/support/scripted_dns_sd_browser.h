#pragma once

#include "base/exceptions.h"
#include "platform/dns_sd_browser.h"

// A DNS-SD browser for tests: hands back the services it is given, or fails with the reason it
// is given, and keeps what it was asked.
class ScriptedDnsSdBrowser : public DnsSdBrowser
{
public:
    struct Asked
    {
        QStringList types;
        std::chrono::milliseconds deadline{0};
    };

    QCoro::Task<QList<DnsSdService>> browse(QStringList types, std::chrono::milliseconds deadline) override
    {
        asked->append(Asked{types, deadline});
        if (!failure.isEmpty())
            throw StationException(failure);
        co_return services;
    }

    QList<DnsSdService> services;
    QString failure;
    // Shared, so a test can look after the driver took the browser over.
    std::shared_ptr<QList<Asked>> asked = std::make_shared<QList<Asked>>();
};
