/*
 * Keeps the server base address in the key-value store, falling back to the build-configured
 * production address when none is stored. It also normalises a typed address into https form with
 * a trailing slash. Reads and writes complete without waiting, though they are exposed as
 * coroutines.
 */
#include "domain_service.h"

#include "config/build_config.h"
#include "di/locator.h"
#include "platform/key_value_store.h"

DomainService::DomainService()
    : Loggable(QStringLiteral("DomainService"))
    , _store(getIt<KeyValueStore>())
{
}

QCoro::Task<QString> DomainService::getDomain()
{
    // A missing key and a stored empty string both lead to the production address.
    QString domain = _store.getString(storageKey).value_or(QString());
    if (domain.isEmpty())
        domain = productionBaseAddress();
    log(QStringLiteral("getDomain(): Current Domain: ") + domain);
    co_return domain;
}

QCoro::Task<void> DomainService::setDomain(QString domain)
{
    log(QStringLiteral("setDomain(): ") + domain);
    // An empty domain is ignored, so this method cannot clear the stored address.
    if (!domain.isEmpty())
        _store.setString(storageKey, domain);
    co_return;
}

QString DomainService::cleanInput(const QString &input) const
{
    QString result = input;
    result.remove(QLatin1Char(' '));
    // Measured after removing spaces: for example, " a b" becomes "ab", 2 characters, and gives an
    // empty result.
    if (result.size() <= 2) {
        log(QStringLiteral("cleanInput(): In: '") + input + QStringLiteral("' (not long enough) -> Out: ''"));
        return {};
    }
    const QString https = QStringLiteral("https://");
    if (!result.startsWith(https)) {
        const qsizetype scheme = result.indexOf(QStringLiteral("://"));
        if (scheme >= 0)
            result = result.mid(scheme + 3);
        result.prepend(https);
    }
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    if (!result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    log(QStringLiteral("cleanInput(): In: '") + input + QStringLiteral("' -> Out: '") + result + QStringLiteral("'"));
    return result;
}

QString productionBaseAddress()
{
    return QString::fromUtf8(BuildConfig::productionUrl);
}

QList<KnownServer> knownServers()
{
    // The test server is listed first, then production.
    return {{QStringLiteral("Test"), QString::fromUtf8(BuildConfig::testUrl)},
            {QStringLiteral("Produktiv"), productionBaseAddress()}};
}
