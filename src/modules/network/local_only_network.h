#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

// The network access of the QML engines: files of our own (qrc:, file:, data:) only. Texts from
// the server are shown as plain text, and help texts as Markdown; should one of them still name
// a remote image, nothing is fetched. All server traffic goes through the services' HTTPS client.
class LocalOnlyNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    static bool isLocal(const QUrl &url);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override;
};

class LocalOnlyNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
    // One for every engine; it keeps no state.
    static LocalOnlyNetworkFactory &instance();
};
