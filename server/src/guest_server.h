#pragma once

#include "attempt_limiter.h"
#include "certificates.h"
#include "database.h"
#include "http_types.h"
#include "server_config.h"
#include "translations.h"

#include <QAbstractHttpServer>
#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QThreadStorage>

#include <functional>
#include <memory>
#include <optional>

class ConnectionGuard;
class TlsListener;
class QSslSocket;
class QTcpSocket;

// The staff member behind a bearer token, in the account selected on the server.
struct Session
{
    QString userId;
    QString fullName;
    QString accountId;
    QString agencyId;
    QString role;
};

// A handler's answer: ready at once, or later, when work it handed to another thread is done
// (the rest of the handler runs on the event thread again).
struct Answer
{
    Answer(HttpResponse ready) : response(std::move(ready)) { }
    Answer(QFuture<HttpResponse> future) : later(std::move(future)) { }
    HttpResponse response;
    std::optional<QFuture<HttpResponse>> later;
};

class GuestServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit GuestServer(ServerConfig config, QObject *parent = nullptr);
    ~GuestServer() override;

    // Opens the data directory (certificates, database, sample data); false with a reason.
    bool prepare(QString *error);
    // Listens on the configured address; 0 as port picks a free one. Returns the port or 0.
    quint16 start();
    // Stops accepting, lets the requests under way be answered (for the configured grace at
    // most), ends every connection and folds the database's log back into its file; then
    // calls done.
    void stop(std::function<void()> done);

    const TlsFiles &tlsFiles() const { return m_tls; }
    const ServerConfig &config() const { return m_config; }
    Database &database() { return m_db; }

    // Turns a user (by e-mail address) off or on again; false when there is no such user. A
    // user turned off signs in no more, and their tokens stop working at their next request.
    static bool setUserActive(Database &db, const QString &email, bool active);

    // Dispatches one request; public so it can be driven without a socket. Waits (running
    // the event loop) for an answer that is made on another thread.
    HttpResponse handle(const HttpRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QByteArray method;
        QString pattern; // regular expression over the path
        bool bearer;
        std::function<Answer(const HttpRequest &, const QStringList &, const Session *)> handler;
    };

    void addRoutes();
    void addRoute(const QByteArray &method, const QString &pattern, bool bearer,
                  std::function<Answer(const HttpRequest &, const QStringList &, const Session *)> h);
    Answer dispatch(const HttpRequest &request);
    // Runs a read on a worker thread with a database connection of its own, so that a big
    // search does not hold up the check-ins (the writes stay on the event thread, in order).
    Answer onReader(std::function<HttpResponse(Database &)> work);
    Database &readConnection();
    // Runs a handler's work and turns what it throws into an error answer.
    HttpResponse guarded(const std::function<HttpResponse()> &work) const;
    Session authenticate(const HttpRequest &request);
    void logRequest(const HttpRequest &request, int status, qint64 elapsedMs) const;
    void watchConnection(QSslSocket *socket);
    void followNewConnections();
    void finishStop();
    qint64 now() const;

    // auth_api.cpp
    HttpResponse reachability(const HttpRequest &);
    Answer token(const HttpRequest &);
    Answer passwordGrant(const QUrlQuery &form, const QHostAddress &peer);
    HttpResponse refreshGrant(const QUrlQuery &form);
    HttpResponse issueTokens(const QString &userId);
    HttpResponse accounts(const Session &);
    HttpResponse selectAccount(const Session &, const QString &accountId);
    HttpResponse userDetails(const Session &);
    HttpResponse registerDevice(const HttpRequest &, const Session &);
    HttpResponse removeDevice(const HttpRequest &, const Session &);
    Json accountJson(const QString &accountId);

    // event_api.cpp
    // Reads only: they run on a reader's connection.
    HttpResponse searchEvents(const HttpRequest &, const Session &, Database &db) const;
    HttpResponse searchVisitors(const HttpRequest &, const Session &, const QString &eventId, Database &db) const;

    // checkin_api.cpp
    HttpResponse checkinInfos(const HttpRequest &, const Session &);
    HttpResponse checkInOut(const HttpRequest &, const Session &, const QString &visitorId);
    HttpResponse checkInTicket(const Json &body, const Session &, const QString &visitorId);
    QString resolveScan(const QString &text, const QString &eventId, const Session &);
    QString attributeClientCard(const QString &card, const QString &eventId, const Session &);
    QString createLabel(const QString &visitorId, const QList<int> &persons);

    // document_api.cpp
    HttpResponse nameTags(const HttpRequest &, const Session &, const QString &visitorId);
    HttpResponse tickets(const HttpRequest &, const Session &, const QString &visitorId);
    HttpResponse publicLabel(const QString &labelId);
    QList<int> personsFromQuery(const HttpRequest &, const QString &visitorId);
    static void requireCheckinRole(const Session &);
    // The guest if it belongs to the session's agency; 404 otherwise.
    void requireVisitorInAccount(const Session &, const QString &visitorId);

    // web_pages.cpp
    HttpResponse homePage();
    HttpResponse passwordPage();
    HttpResponse guestPage(const QString &visitorId);

    // translation_api.cpp
    HttpResponse languages(const HttpRequest &);
    HttpResponse translationTable(const HttpRequest &);

    ServerConfig m_config;
    TlsFiles m_tls;
    Database m_db;
    Translations m_translations;
    QList<Route> m_routes;
    AttemptLimiter m_accountAttempts;
    AttemptLimiter m_addressAttempts;
    // Connections whose handshake is under way: the HTTP server starts reading from them
    // once it is done.
    QList<QPointer<ConnectionGuard>> m_handshaking;
    TlsListener *m_listener = nullptr;
    std::function<void()> m_stopped;
    QString m_dbPath;
    // One connection per reader thread; the pool below ends its threads (and with them their
    // connections) before this goes.
    QThreadStorage<Database *> m_readers;
    QThreadPool m_readPool;
    // Password hashing, off the event thread so that a sign-in never holds up the requests of
    // other stations. Last member: destroyed first, it waits for hashes still running.
    QThreadPool m_hashPool;
};
