/*
 * Runs the HTTPS API of the check-in server. prepare sets up the data directory, certificates and
 * database, and start listens through a TlsListener whose connections each get a ConnectionGuard.
 * Each request goes from handleRequest (or handle without a socket) to dispatch, which matches the
 * path against the routes in the order they were added, authenticates bearer routes and runs the
 * handler inside guarded, so failures become JSON error responses. Handlers answer either at once
 * or with a future. The two search routes run on m_readPool, where each thread keeps its own read
 * connection. stop closes the listener and waits for open connections, up to a grace time, before
 * finishStop checkpoints the database and calls the caller's callback.
 */
#include "guest_server.h"

#include "connection_guard.h"
#include "sample_data.h"
#include "secrets.h"
#include "tls_listener.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <QMetaEnum>
#include <QTextStream>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Milliseconds since the first call, counted by a QElapsedTimer started once when the static is
// first initialised, so the value does not follow changes of the wall clock where a monotonic
// clock exists.
qint64 monotonicMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

// Both attempt limiters read time through now(), so a clock set in the config drives them as well
// as the rest of the server.
GuestServer::GuestServer(ServerConfig config, QObject *parent)
    : QAbstractHttpServer(parent), m_config(std::move(config)),
      m_accountAttempts(m_config.accountAttempts, [this] { return now(); }),
      m_addressAttempts(m_config.addressAttempts, [this] { return now(); })
{
    // Half the cores at most: sign-ins that arrive together wait for each other rather than
    // for the check-ins.
    m_hashPool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2));
    // Two readers: a search and a lookup side by side; their connections are kept, warm.
    m_readPool.setMaxThreadCount(2);
    // Idle reader threads never expire, so the open and the priority change in readConnection
    // happen once per thread.
    m_readPool.setExpiryTimeout(-1);
    addRoutes();
}

qint64 GuestServer::now() const
{
    return m_config.clock ? m_config.clock() : monotonicMs();
}

GuestServer::~GuestServer() = default;

// Must succeed before start: it creates the certificate files start reads and the database the
// handlers use. It returns false with error set on any failure, including an exception thrown
// while resetting, creating the schema, writing sample data or cleaning up.
bool GuestServer::prepare(QString *error)
{
    if (!QDir().mkpath(m_config.dataDir)) {
        *error = QStringLiteral("cannot create the data directory %1").arg(m_config.dataDir);
        return false;
    }
    // The directory is limited to its owner, as it is handed to ensureCertificates and holds the
    // database.
    QFile::setPermissions(m_config.dataDir,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!ensureCertificates(m_config.dataDir, &m_tls, error, m_config.hostNames))
        return false;
    m_dbPath = QDir(m_config.dataDir).filePath(QStringLiteral("quorvel-server.sqlite"));
    if (!m_db.open(m_dbPath, error))
        return false;
    try {
        if (m_config.reset)
            m_db.dropAll();
        m_db.createSchema();
        // Sample data is created only when the sample_data meta entry is empty, inside one
        // transaction, so a failure leaves no half-written set; later starts only move its dates.
        if (m_db.meta(QStringLiteral("sample_data")).isEmpty()) {
            Transaction t(m_db);
            SampleData::create(m_db, m_config.largeEventGuests, m_config.passwordHashIterations);
            t.commit();
        } else {
            SampleData::keepDatesCurrent(m_db);
        }
        m_translations.load(m_db);
        // Tokens and labels past their end are of no use to anybody.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Expiry is compared with wall-clock epoch milliseconds, not with now(), just as
        // authenticate compares expires_at.
        m_db.run(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"), {now});
        m_db.run(QStringLiteral("DELETE FROM labels WHERE expires_at <= ?"), {now});
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Returns the bound port, or 0 when the certificate or key cannot be opened or parsed, or when
// listening fails; the key is read as an EC key in PEM.
quint16 GuestServer::start()
{
    QFile certFile(m_tls.serverCert);
    QFile keyFile(m_tls.serverKey);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return 0;
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (cert.isNull() || key.isNull())
        return 0;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(cert);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Our own TLS server in front of the HTTP server (instead of its listen()), so that each
    // connection is watched from its first byte on, and no connection holds up the others.
    auto *server = new TlsListener(tls,
                                   {m_config.handshakeTimeoutMs, m_config.maxConnections,
                                    m_config.maxConnectionsPerAddress, m_config.quiet},
                                   this);
    connect(server, &TlsListener::accepted, this, &GuestServer::watchConnection);
    // serverPort reports the port actually bound, which matters when the configured port is 0 and
    // the system picks one.
    if (!server->listen(m_config.address, m_config.port)) {
        delete server;
        return 0;
    }
    m_listener = server;
    // bind hands the listener to the HTTP server, which from then on takes the connections it
    // accepts.
    bind(server);
    // Connected after bind(): runs once the HTTP server has taken the new connections and
    // connected its own reader to them.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &GuestServer::followNewConnections);
    return server->serverPort();
}

// Called for each accepted TLS socket while its handshake is still running. The guard enforces the
// size and time limits on the connection and stays in m_handshaking until followNewConnections
// hands it over.
void GuestServer::watchConnection(QSslSocket *socket)
{
    // Drops entries whose guard has been destroyed meanwhile, so connections that closed during
    // the handshake do not pile up in the list.
    m_handshaking.removeAll(nullptr);
    ConnectionGuard *guard = ConnectionGuard::watch(
        socket, {m_config.maxBodyBytes, m_config.maxHeadBytes, m_config.idleTimeoutMs, m_config.refusalLingerMs,
                 m_config.headTimeoutMs, m_config.bodyGraceMs, m_config.minBodyBytesPerSecond});
    // Requests the guard answers never reach a handler; they get their log line here.
    connect(guard, &ConnectionGuard::refused, this, [this](const QByteArray &requestLine, int status) {
        // The request line is split on spaces: "GET /checkin/x HTTP/1.1" gives the method GET and
        // the path checkin/x. A missing part becomes empty, so even a malformed line gets logged.
        const QList<QByteArray> parts = requestLine.split(' ');
        HttpRequest r;
        r.method = parts.value(0).toUpper();
        const QUrl url(QString::fromLatin1(parts.value(1)));
        r.path = url.path(QUrl::FullyDecoded);
        while (r.path.startsWith(u'/'))
            r.path.remove(0, 1);
        r.query = QUrlQuery(url);
        // Refused requests are logged with 0 ms, since no handler ran.
        logRequest(r, status, 0);
    });
    m_handshaking.append(guard);
}

// Runs after the HTTP server has taken new connections. A guard whose socket is still in its
// handshake stays in the list for a later round. The other entries leave the list, and the live
// ones among them are first told to follow the HTTP server's reader.
void GuestServer::followNewConnections()
{
    for (auto it = m_handshaking.begin(); it != m_handshaking.end();) {
        ConnectionGuard *guard = *it;
        const auto *socket = guard ? qobject_cast<QSslSocket *>(guard->parent()) : nullptr;
        if (socket && !socket->isEncrypted()) {
            ++it;
            continue;
        }
        if (guard)
            guard->followReader();
        it = m_handshaking.erase(it);
    }
}

// done is called once by finishStop, either when the last connection has closed or when
// stopGraceMs has passed, whichever comes first. A second call while waiting keeps the first
// callback and cuts the wait short.
void GuestServer::stop(std::function<void()> done)
{
    if (m_stopped) {
        // Asked again while stopping: no more waiting.
        finishStop();
        return;
    }
    m_stopped = std::move(done);
    if (!m_listener) {
        finishStop();
        return;
    }
    m_listener->close();
    m_listener->abortHandshakes();
    for (ConnectionGuard *guard : m_listener->findChildren<ConnectionGuard *>())
        guard->stop();
    // The queued slot finishes only when the listener reports no open connection left.
    connect(m_listener, &TlsListener::connectionClosed, this, [this] {
        if (m_listener->connectionCount() == 0)
            finishStop();
    }, Qt::QueuedConnection);
    QTimer::singleShot(m_config.stopGraceMs, this, &GuestServer::finishStop);
    // With nothing open there is nothing to wait for; the timer and the close signal that fire
    // later find m_stopped empty and return.
    if (m_listener->connectionCount() == 0)
        finishStop();
}

// Runs its body at most once per stop. m_stopped is cleared before done is called, so the timer,
// the close signal or a repeated stop coming later do nothing.
void GuestServer::finishStop()
{
    if (!m_stopped)
        return;
    // What is left after the grace is cut off.
    if (m_listener) {
        // Only direct children of the listener are aborted, the sockets still open after the grace
        // time.
        for (QTcpSocket *socket : m_listener->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly))
            socket->abort();
    }
    // A search still reading would keep the log from being folded back whole.
    m_readPool.waitForDone();
    try {
        // Folds the write-ahead log into the database file, so that the file alone holds every
        // committed change (a copy of it, a backup).
        m_db.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const std::exception &e) {
        // A failed checkpoint is only reported; done is still called.
        QTextStream(stderr) << "checkpoint at stop failed: " << e.what() << Qt::endl;
    }
    // Cleared before done runs, so a finishStop reached from inside done returns at once.
    const std::function<void()> done = std::exchange(m_stopped, nullptr);
    done();
}

// pattern is a regular expression over the path without its leading slashes, matched against the
// whole path. Bearer routes get a Session, the others a null pointer, so only bearer handlers may
// dereference it.
void GuestServer::addRoute(const QByteArray &method, const QString &pattern, bool bearer,
                           std::function<Answer(const HttpRequest &, const QStringList &, const Session *)> h)
{
    m_routes.append(Route{method, pattern, bearer, std::move(h)});
}

void GuestServer::addRoutes()
{
    // Each id capture allows 1 to 64 letters, digits, underscores or hyphens; a path with any
    // other id matches no route and answers 404.
    const QString id = QStringLiteral("([A-Za-z0-9_-]{1,64})");
    addRoute("GET", QStringLiteral("auth"), false,
             [this](const HttpRequest &r, const QStringList &, const Session *) { return reachability(r); });
    addRoute("POST", QStringLiteral("auth/oauth/token"), false,
             [this](const HttpRequest &r, const QStringList &, const Session *) { return token(r); });
    addRoute("GET", QStringLiteral("auth/accounts"), true,
             [this](const HttpRequest &, const QStringList &, const Session *s) { return accounts(*s); });
    addRoute("GET", QStringLiteral("auth/select/") + id, true,
             [this](const HttpRequest &, const QStringList &c, const Session *s) { return selectAccount(*s, c[0]); });
    addRoute("GET", QStringLiteral("proxy/userDetails"), true,
             [this](const HttpRequest &, const QStringList &, const Session *s) { return userDetails(*s); });
    addRoute("POST", QStringLiteral("push/firebase/devices"), true,
             [this](const HttpRequest &r, const QStringList &, const Session *s) { return registerDevice(r, *s); });
    addRoute("DELETE", QStringLiteral("push/firebase/devices"), true,
             [this](const HttpRequest &r, const QStringList &, const Session *s) { return removeDevice(r, *s); });
    addRoute("POST", QStringLiteral("apiExtern/events/search"), true,
             [this](const HttpRequest &r, const QStringList &, const Session *s) {
                 // The request and session are copied into the task, since the reference and
                 // pointer the route receives do not outlive dispatch.
                 return onReader([this, r, session = *s](Database &db) { return searchEvents(r, session, db); });
             });
    addRoute("POST", QStringLiteral("apiExtern/events/visitors/checkinInfos"), true,
             [this](const HttpRequest &r, const QStringList &, const Session *s) { return checkinInfos(r, *s); });
    addRoute("POST", QStringLiteral("apiExtern/events/visitors/") + id + QStringLiteral("/checkInOut"), true,
             [this](const HttpRequest &r, const QStringList &c, const Session *s) { return checkInOut(r, *s, c[0]); });
    addRoute("POST", QStringLiteral("apiExtern/events/") + id + QStringLiteral("/visitors/search"), true,
             [this](const HttpRequest &r, const QStringList &c, const Session *s) {
                 return onReader([this, r, session = *s, eventId = c[0]](Database &db) {
                     return searchVisitors(r, session, eventId, db);
                 });
             });
    addRoute("GET", QStringLiteral("proxy/api/public/translations/languages"), false,
             [this](const HttpRequest &r, const QStringList &, const Session *) { return languages(r); });
    addRoute("GET", QStringLiteral("proxy/api/public/translations"), false,
             [this](const HttpRequest &r, const QStringList &, const Session *) { return translationTable(r); });
    addRoute("GET", QStringLiteral("proxy/api/labels/visitorLabel/") + id, true,
             [this](const HttpRequest &r, const QStringList &c, const Session *s) { return nameTags(r, *s, c[0]); });
    addRoute("GET", QStringLiteral("proxy/api/download/visitor/") + id + QStringLiteral("/invitation"), true,
             [this](const HttpRequest &r, const QStringList &c, const Session *s) { return tickets(r, *s, c[0]); });
    // An empty pattern matches only the bare root path.
    addRoute("GET", QString(), false,
             [this](const HttpRequest &, const QStringList &, const Session *) { return homePage(); });
    addRoute("GET", QStringLiteral("password/request"), false,
             [this](const HttpRequest &, const QStringList &, const Session *) { return passwordPage(); });
    // The optional suffix is a non-capturing group, so c[0] stays the id.
    addRoute("GET", QStringLiteral("checkin/") + id + QStringLiteral("(?:/guestAppLogin)?"), false,
             [this](const HttpRequest &, const QStringList &c, const Session *) { return guestPage(c[0]); });
    addRoute("GET", QStringLiteral("proxy/api/public/labels/") + id, false,
             [this](const HttpRequest &, const QStringList &c, const Session *) { return publicLabel(c[0]); });
}

// Throws a 401 HttpError with a WWW-Authenticate header for every token problem, which guarded
// turns into the response. Only the digest of the token is looked up, never the token itself.
Session GuestServer::authenticate(const HttpRequest &request)
{
    auto refuse = [](const char *description) {
        Json body;
        body["error"] = "invalid_token";
        body["error_description"] = description;
        HttpError e(401, body);
        e.headers.append({"WWW-Authenticate", QByteArray("Bearer error=\"invalid_token\"")});
        return e;
    };
    const QByteArray auth = request.header("authorization");
    // The header must be "Bearer " followed by at least one character, and the token after the
    // prefix is trimmed before hashing.
    if (!auth.startsWith("Bearer ") || auth.size() <= 7)
        throw refuse("A bearer token is required");
    const QByteArray digest = Secrets::digest(auth.mid(7).trimmed());
    // Read at every request, so that turning an account off takes effect at once, not when
    // its tokens end.
    const QVariantList q = m_db.firstRow(
        QStringLiteral("SELECT t.expires_at, u.id, u.first_name, u.last_name, u.current_account_id, u.active"
                       " FROM tokens t JOIN users u ON u.id = t.user_id"
                       " WHERE t.digest = ? AND t.kind = 'access'"),
        {QString::fromLatin1(digest)});
    if (q.isEmpty())
        throw refuse("The access token is unknown");
    if (q.value(0).toLongLong() <= QDateTime::currentMSecsSinceEpoch())
        throw refuse("The access token has expired");
    if (!q.value(5).toBool())
        throw refuse("The account is deactivated");
    Session s;
    s.userId = q.value(1).toString();
    s.fullName = (q.value(2).toString() + u' ' + q.value(3).toString()).trimmed();
    s.accountId = q.value(4).toString();
    // A missing or deactivated account leaves agencyId and role empty, while the session still
    // carries the user.
    const QVariantList a = m_db.firstRow(QStringLiteral("SELECT agency_id, user_role, activated FROM accounts"
                                                        " WHERE id = ? AND user_id = ?"),
                                         {s.accountId, s.userId});
    // A deactivated account works in no agency: everything of one answers 403.
    if (!a.isEmpty() && a.value(2).toBool()) {
        s.agencyId = a.value(0).toString();
        s.role = a.value(1).toString();
    }
    return s;
}

// The returned future always carries a response: guarded runs in the pool thread and turns
// exceptions from the work, or from opening the reader, into error responses.
Answer GuestServer::onReader(std::function<HttpResponse(Database &)> work)
{
    return Answer(QtConcurrent::run(&m_readPool, [this, work = std::move(work)] {
        return guarded([&] { return work(readConnection()); });
    }));
}

// One Database per pool thread, opened on first use there and owned by the thread storage from
// then on.
Database &GuestServer::readConnection()
{
    if (!m_readers.hasLocalData()) {
        // Searches yield to the doors: on a machine with two cores a search of the whole event
        // would otherwise take the core a check-in needs. Linux keeps a nice value per thread.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        auto db = std::make_unique<Database>();
        QString error;
        // A failed open throws and stores nothing, so the next task on this thread tries again;
        // onReader turns the exception into a 500.
        if (!db->open(m_dbPath, &error))
            throw DatabaseError(("cannot open a reader: " + error).toStdString());
        m_readers.setLocalData(db.release());
    }
    return *m_readers.localData();
}

// An HttpError keeps its status, body and headers. Any other exception gives the same generic 500
// body, and its text goes only to stderr, and only when not quiet.
HttpResponse GuestServer::guarded(const std::function<HttpResponse()> &work) const
{
    try {
        return work();
    } catch (const HttpError &e) {
        HttpResponse r = HttpResponse::json(e.body, e.status);
        r.headers.append(e.headers);
        return r;
    } catch (const std::exception &e) {
        if (!m_config.quiet)
            QTextStream(stderr) << "internal error: " << e.what() << Qt::endl;
        Json body;
        body["error"] = "server_error";
        body["errorType"] = "INTERNAL";
        body["errorMessage"] = "SCANNER.ERROR.500";
        body["errorNumber"] = 500;
        return HttpResponse::json(body, 500);
    }
}

// Routes are tried in the order addRoutes added them, and the first with a matching path and
// method answers. A path that some route matches with no route for its method gives 405 (PUT auth,
// for example); a path no route matches gives 404.
Answer GuestServer::dispatch(const HttpRequest &request)
{
    bool pathKnown = false;
    for (const Route &route : std::as_const(m_routes)) {
        // Compiled patterns are cached per thread and keyed by their text; anchoredPattern makes
        // the whole path match, so auth does not match auth/accounts.
        static thread_local QHash<QString, QRegularExpression> compiled;
        auto it = compiled.find(route.pattern);
        if (it == compiled.end())
            it = compiled.insert(route.pattern, QRegularExpression(QRegularExpression::anchoredPattern(route.pattern)));
        const QRegularExpressionMatch match = it->match(request.path);
        if (!match.hasMatch())
            continue;
        pathKnown = true;
        if (route.method != request.method)
            continue;
        // Errors thrown before the handler returns, authentication included, become the response
        // in now; a deferred answer is passed on as its future instead.
        std::optional<QFuture<HttpResponse>> later;
        HttpResponse now = guarded([&] {
            // Connections are refused earlier while such a body arrives; this is for requests
            // driven without a socket.
            if (request.body.size() > m_config.maxBodyBytes) {
                HttpError e = apiError(413, "payload_too_large", "PAYLOAD_TOO_LARGE",
                                       QStringLiteral("SCANNER.ERROR.413"));
                e.body["errorNumber"] = 413;
                throw e;
            }
            QStringList captures = match.capturedTexts();
            // Drops capture 0, the whole match, so captures[0] is the first group.
            captures.removeFirst();
            std::optional<Session> session;
            if (route.bearer)
                session = authenticate(request);
            Answer answer = route.handler(request, captures, session ? &*session : nullptr);
            later = std::move(answer.later);
            return answer.response;
        });
        if (later)
            return *later;
        return now;
    }
    Json body;
    body["error"] = pathKnown ? "method_not_allowed" : "not_found";
    body["status"] = pathKnown ? 405 : 404;
    return HttpResponse::json(body, pathKnown ? 405 : 404);
}

// Synchronous form of dispatch for requests without a socket. A deferred answer is awaited in a
// local event loop, so this thread keeps delivering events meanwhile. Because the watcher is
// connected before setFuture and isFinished is checked, a future that has already finished does
// not leave exec waiting.
HttpResponse GuestServer::handle(const HttpRequest &request)
{
    Answer answer = dispatch(request);
    if (!answer.later)
        return answer.response;
    QFutureWatcher<HttpResponse> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(*answer.later);
    if (!answer.later->isFinished())
        loop.exec();
    // guarded covers a result that throws.
    return guarded([&] { return answer.later->result(); });
}

// Always returns true, as dispatch gives every request an answer, with a JSON 404 for unknown
// paths.
bool GuestServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    HttpRequest r;
    // The method enum's key is uppercased so that it compares equal to the route methods: Get
    // becomes GET.
    r.method = QMetaEnum::fromType<QHttpServerRequest::Method>()
                   .valueToKey(int(request.method()));
    r.method = r.method.toUpper();
    const QUrl url = request.url();
    r.path = url.path(QUrl::FullyDecoded);
    while (r.path.startsWith(u'/'))
        r.path.remove(0, 1);
    r.query = QUrlQuery(url);
    r.headers = request.headers();
    r.body = request.body();
    r.peer = socket->peerAddress();

    // The answer may come after later requests of the same connection have been read: the
    // guard keeps the order.
    ConnectionGuard *guard = ConnectionGuard::of(socket);
    // The ticket reserves this request's place in the connection's answer order; it is 0 when the
    // socket has no guard, and deliver then writes directly.
    const quint64 ticket = guard ? guard->expectAnswer() : 0;
    const bool close = r.header("connection").toLower().contains("close");
    // Only method, path and query are kept for the log, so headers and body are not held until a
    // deferred answer is ready.
    const HttpRequest logged{r.method, r.path, r.query, {}, {}, {}};
    auto deliver = [this, socket = QPointer<QTcpSocket>(socket), guard = QPointer<ConnectionGuard>(guard), ticket,
                    close, logged, timer](const HttpResponse &response) {
        logRequest(logged, response.status, timer.elapsed());
        // The socket may be gone by the time a deferred answer is ready; the log line is written
        // anyway.
        if (!socket)
            return;
        if (guard)
            guard->answer(ticket, response.toBytes(close), close);
        else
            socket->write(response.toBytes(close));
    };
    Answer answer = dispatch(r);
    if (answer.later) {
        // With this object as context, the continuation runs on the server's thread, so the socket
        // and guard are only touched there.
        answer.later->then(this, [this, deliver](QFuture<HttpResponse> done) {
            deliver(guarded([&] { return done.result(); }));
        });
    } else {
        deliver(answer.response);
    }
    return true;
}

// Writes a bare 404 status with no body through a responder for the socket.
void GuestServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void GuestServer::logRequest(const HttpRequest &request, int status, qint64 elapsedMs) const
{
    if (m_config.quiet)
        return;
    // Label addresses and visitor ids work without sign-in (a visitor id opens the guest's
    // web page), so they are as good as a password: they never reach the log.
    QString path = request.path;
    // Compiled once. The lookahead leaves apiExtern/events/visitors/checkinInfos readable, while a
    // visitor id in that place is masked.
    static const QRegularExpression secretIds(QStringLiteral(
        "^(proxy/api/public/labels/|checkin/|apiExtern/events/visitors/(?!checkinInfos$)"
        "|proxy/api/labels/visitorLabel/|proxy/api/download/visitor/)[^/]+"));
    path.replace(secretIds, QStringLiteral("\\1***"));
    QString query = request.query.toString(QUrl::FullyEncoded);
    QTextStream(stdout) << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << request.method
                        << " /" << path << (query.isEmpty() ? QString() : u'?' + query) << ' '
                        << status << ' ' << elapsedMs << "ms" << Qt::endl;
}
