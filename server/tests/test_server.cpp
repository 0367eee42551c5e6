#include "test_server.h"

#include "translations.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QSslCertificate>

QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

Json Reply::json() const
{
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

ServerConfig TestServer::defaults()
{
    ServerConfig c;
    c.port = 0;
    c.quiet = true;
    // The large event's size matters for performance work, not for behaviour.
    c.largeEventGuests = 200;
    return c;
}

TestServer::TestServer(ServerConfig config)
{
    config.dataDir = m_dir.path();
    m_server = std::make_unique<GuestServer>(config);
    if (!m_server->prepare(&m_error))
        return;
    m_port = m_server->start();
    if (m_port == 0) {
        m_error = QStringLiteral("cannot listen");
        return;
    }
    QFile ca(m_server->tlsFiles().caCert);
    ca.open(QIODevice::ReadOnly);
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
    m_ok = true;
}

QString TestServer::base() const
{
    return QStringLiteral("https://localhost:%1/").arg(m_port);
}

Reply TestServer::send(const QByteArray &method, const QString &path, const QByteArray &body,
                       const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(QUrl(base() + path));
    request.setSslConfiguration(m_ssl);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    if (r.status == 0)
        r.networkError = reply->errorString();
    reply->deleteLater();
    return r;
}

Reply TestServer::api(const QByteArray &method, const QString &path, const Json &body, const QString &token)
{
    return send(method, path, QByteArray::fromStdString(body.dump()),
                {{"Content-Type", "application/json; charset=utf-8"}, {"authorization", "Bearer " + token.toUtf8()}});
}

Reply TestServer::api(const QByteArray &method, const QString &path, const QString &token)
{
    return send(method, path, {},
                {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}});
}

Reply TestServer::tokenRequest(const QList<QPair<QString, QString>> &fields, const QByteArray &clientId,
                               const QByteArray &clientSecret)
{
    QUrlQuery form;
    for (const auto &f : fields)
        form.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(f.first)),
                          QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    return send("POST", QStringLiteral("auth/oauth/token"), form.toString(QUrl::FullyEncoded).toUtf8(),
                {{"Content-Type", "application/x-www-form-urlencoded"},
                 {"authorization", "Basic " + (clientId + ':' + clientSecret).toBase64()}});
}

QString TestServer::login(const QString &email, const QString &password, const QString &tfaCode)
{
    const Reply r = tokenRequest({{"username", email}, {"password", password}, {"scope", "app"},
                                  {"grant_type", "password"}, {"tfaCode", tfaCode}});
    if (r.status != 200)
        return {};
    return fromStd(r.json().value("access_token", ""));
}

Reply TestServer::lookup(const QString &token, const QString &scannedText, const QString &eventId)
{
    Json body;
    body["data"] = scannedText.toUtf8().toBase64().toStdString();
    body["eventId"] = eventId.toStdString();
    return api("POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"), body, token);
}

Json mainGuestRef()
{
    return Json{{"mainGuest", true}, {"escortPerson", nullptr}, {"escortPersonNumber", nullptr}};
}

Json escortRef(int number)
{
    return Json{{"mainGuest", false}, {"escortPerson", true}, {"escortPersonNumber", number}};
}

Json checkInBody(const Json &checkins, const Json &checkouts, bool autoCheckout, const Json &agreements)
{
    Json body;
    body["origin"] = "app";
    body["printLabels"] = true;
    body["internalNote"] = "";
    body["checkinDate"] = QDateTime::currentMSecsSinceEpoch();
    body["checkinGuests"] = checkins;
    body["checkoutGuests"] = checkouts;
    body["autoCheckout"] = autoCheckout;
    body["agreements"] = agreements;
    body["checkinId"] = nullptr;
    return body;
}

QStringList tableKeys(const QString &language)
{
    QFile f(QStringLiteral(":/translations/%1.json").arg(language));
    f.open(QIODevice::ReadOnly);
    return Translations::keysOf(f.readAll());
}
