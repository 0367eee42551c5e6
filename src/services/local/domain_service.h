#pragma once

#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

class KeyValueStore;

// The base address of the server the station talks to, kept under "current_domain".
class DomainService : private Loggable
{
public:
    static inline const QString storageKey = QStringLiteral("current_domain");

    DomainService();

    // The stored base address, or the production server's when none (or an empty one) is stored.
    // Read from the store on every call.
    QCoro::Task<QString> getDomain();
    // Stores the address; an empty one leaves the stored value unchanged.
    QCoro::Task<void> setDomain(QString domain);

    // Turns a typed address into a base address ("https://" in front, "/" at the end), or the
    // empty text when fewer than three letters remain.
    QString cleanInput(const QString &input) const;

private:
    KeyValueStore &_store;
};

// The known servers, by display name: "Test" and "Produktiv" (the default).
struct KnownServer
{
    QString name;
    QString baseAddress;
};
QList<KnownServer> knownServers();
QString productionBaseAddress();
