#include "web_certificate_trust.h"

#include <QMetaProperty>
#include <QSslError>
#include <algorithm>
#include <dlfcn.h>

namespace {
// A distinguished name as comparable attribute/value pairs.
QList<std::pair<QByteArray, QStringList>> subjectOf(const QSslCertificate &certificate)
{
    QList<std::pair<QByteArray, QStringList>> name;
    for (const QByteArray &attribute : certificate.subjectInfoAttributes())
        name.append({attribute, certificate.subjectInfo(attribute)});
    return name;
}

QList<std::pair<QByteArray, QStringList>> issuerOf(const QSslCertificate &certificate)
{
    QList<std::pair<QByteArray, QStringList>> name;
    for (const QByteArray &attribute : certificate.issuerInfoAttributes())
        name.append({attribute, certificate.issuerInfo(attribute)});
    return name;
}
} // namespace

bool issuedByStationRoot(const QList<QSslCertificate> &chain, const QString &host, const QList<QSslCertificate> &roots)
{
    if (chain.isEmpty() || roots.isEmpty() || host.isEmpty())
        return false;
    // A server may send its root along; the root itself is not part of what is verified.
    QList<QSslCertificate> presented = chain;
    bool rootSent = false;
    while (presented.size() > 1 && roots.contains(presented.last())) {
        presented.removeLast();
        rootSent = true;
    }
    if (presented.first().isNull() || roots.contains(presented.first()))
        return false;
    const QSslCertificate &top = presented.last();
    const bool issuedByRoot = rootSent || std::any_of(roots.begin(), roots.end(), [&](const QSslCertificate &root) {
                                  return !root.isNull() && subjectOf(root) == issuerOf(top);
                              });
    // The signatures, dates, host name and the CA's name constraints: the station's own trust
    // (the system's roots and its added ones) checks them.
    return issuedByRoot && QSslCertificate::verify(presented, host).isEmpty();
}

QList<QSslCertificate> webEngineCertificateChain(const QVariant &error)
{
    // The engine's library is optional at run time (the page falls back to the browser without
    // it), so the station does not link it; it is loaded once such an error exists. Its chain is
    // no property QML can read, only this exported function, stable across Qt 6. Whatever is
    // missing leaves the chain empty, and an empty chain is never trusted.
    if (!error.isValid() || qstrcmp(error.metaType().name(), "QWebEngineCertificateError") != 0 || !error.constData())
        return {};
    void *library = dlopen("libQt6WebEngineCore.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return {};
    using ChainOf = QList<QSslCertificate> (*)(const void *self);
    const auto chainOf = reinterpret_cast<ChainOf>(dlsym(library, "_ZNK26QWebEngineCertificateError16certificateChainEv"));
    QList<QSslCertificate> chain;
    if (chainOf)
        chain = chainOf(error.constData());
    dlclose(library);
    return chain;
}
