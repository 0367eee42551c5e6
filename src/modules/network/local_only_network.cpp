/*
 * Gives QML engines a network manager that serves only qrc:, file: and data: URLs. Every other
 * request is rewritten to a scheme nothing serves, so it fails through the normal reply path. The
 * factory hands each engine a fresh manager.
 */
#include "local_only_network.h"

#include <QNetworkRequest>
#include <QUrl>

bool LocalOnlyNetworkAccessManager::isLocal(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

QNetworkReply *LocalOnlyNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data)
{
    if (isLocal(request.url()))
        return QNetworkAccessManager::createRequest(operation, request, data);
    // A scheme nothing serves: the reply fails at once with "protocol unknown", no socket opened.
    QNetworkRequest refused(request);
    // Only the URL changes; the operation, other request settings and any upload data are passed
    // on as given.
    refused.setUrl(QUrl(QStringLiteral("refused:")));
    return QNetworkAccessManager::createRequest(operation, refused, data);
}

QNetworkAccessManager *LocalOnlyNetworkFactory::create(QObject *parent)
{
    return new LocalOnlyNetworkAccessManager(parent);
}

LocalOnlyNetworkFactory &LocalOnlyNetworkFactory::instance()
{
    static LocalOnlyNetworkFactory factory;
    return factory;
}
