// Reachability, the OAuth token endpoint, accounts and push devices.
#include "guest_server.h"
#include "secrets.h"
#include "tls_listener.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Builds the OAuth-style error body with "error" and "error_description" and pairs it with the
// status, so callers can throw the result directly or add headers to it first.
HttpError oauthError(int status, const char *error, const char *description)
{
    Json body;
    body["error"] = error;
    body["error_description"] = description;
    return HttpError(status, body);
}

// "application/x-www-form-urlencoded" with '+' for blanks, as browsers and HTTP clients send it.
QUrlQuery parseForm(const QByteArray &body)
{
    // Works on a copy so the request body stays untouched. The '+' to blank step has to come
    // before QUrlQuery decodes anything: a literal plus arrives as %2B and must still be a plus
    // after decoding, while a bare '+' from a form means a blank.
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

QString formValue(const QUrlQuery &form, const QString &key)
{
    // A key that is absent gives an empty string here, the same as a key sent empty. Callers that
    // must tell the two apart use hasQueryItem.
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

HttpError tooManyAttempts(qint64 waitMs)
{
    // Retry-After takes whole seconds, so the wait is rounded up and is never below 1. For
    // example, 1500 ms gives (1500 + 999) / 1000 = 2, and 1 ms or 0 ms gives 1.
    const qint64 seconds = qMax<qint64>(1, (waitMs + 999) / 1000);
    HttpError e = oauthError(429, "too_many_attempts", "Too many failed sign-ins; try again later");
    e.headers.append({"Retry-After", QByteArray::number(seconds)});
    return e;
}

// The verdict of the worker thread is carried back to the event thread. Only Passed leads to
// tokens; the other three each end in a different refusal.
enum class PasswordCheck { Passed, WrongPassword, CodeMissing, WrongCode };

} // namespace

// A fixed answer that reads nothing from the request or the database.
HttpResponse GuestServer::reachability(const HttpRequest &)
{
    Json body;
    body["status"] = "UP";
    body["service"] = "quorvel-server";
    return HttpResponse::json(body);
}

// Checks in order, each failure ending the request: client credentials, a form content type, the
// scope, then the grant type. Only then does it hand over to passwordGrant or refreshGrant.
Answer GuestServer::token(const HttpRequest &request)
{
    // Client authentication first: nothing about users is revealed to an unknown client.
    const QByteArray auth = request.header("authorization");
    bool clientOk = false;
    if (auth.startsWith("Basic ")) {
        // Skips the six characters of "Basic " and splits at the first colon, so the secret may
        // itself hold colons. colon > 0 demands a non-empty client id; without a colon the client
        // stays refused.
        const QByteArray decoded = QByteArray::fromBase64(auth.mid(6).trimmed());
        const qsizetype colon = decoded.indexOf(':');
        if (colon > 0) {
            // Both comparisons always run before their results are combined, so a wrong id does
            // not skip the check of the secret.
            const bool idOk = Secrets::constantTimeEquals(decoded.left(colon), m_config.clientId);
            const bool secretOk = Secrets::constantTimeEquals(decoded.mid(colon + 1), m_config.clientSecret);
            clientOk = idOk && secretOk;
        }
    }
    if (!clientOk) {
        HttpError e = oauthError(401, "unauthorized", "Full authentication is required: bad client credentials");
        // Goes with the 401 as HTTP Basic authentication expects, naming the realm the client has
        // to authenticate for.
        e.headers.append({"WWW-Authenticate", QByteArray("Basic realm=\"oauth\"")});
        throw e;
    }
    // The header is lowercased and matched as a prefix, so "application/x-www-form-urlencoded;
    // charset=UTF-8" passes too.
    if (!request.header("content-type").toLower().startsWith("application/x-www-form-urlencoded"))
        throw oauthError(400, "invalid_request", "The token request must be a form");
    const QUrlQuery form = parseForm(request.body);
    const QString scope = formValue(form, QStringLiteral("scope"));
    // An empty or absent scope is accepted; any value other than "app" is refused.
    if (!scope.isEmpty() && scope != QLatin1String("app"))
        throw oauthError(400, "invalid_scope", "Only the scope \"app\" is offered");
    const QString grant = formValue(form, QStringLiteral("grant_type"));
    if (grant == QLatin1String("password"))
        return passwordGrant(form, request.peer);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(form);
    throw oauthError(400, "unsupported_grant_type", "Use the password or the refresh_token grant");
}

Answer GuestServer::passwordGrant(const QUrlQuery &form, const QHostAddress &peer)
{
    // hasQueryItem separates missing fields from empty ones. An empty password that is present
    // goes on to the check and counts as a failure like any wrong one.
    if (!form.hasQueryItem(QStringLiteral("username")) || !form.hasQueryItem(QStringLiteral("password")))
        throw oauthError(400, "invalid_request", "username and password are required");
    const QString email = formValue(form, QStringLiteral("username")).trimmed();
    const QString password = formValue(form, QStringLiteral("password"));
    // When absent, the code is empty, which the worker reports as CodeMissing for a user who has a
    // second factor.
    const QString code = formValue(form, QStringLiteral("tfaCode")).trimmed();

    // Both counts are checked before anything about the password is: a right password
    // gets no other answer than a wrong one while the delay lasts.
    const QByteArray account = Secrets::digest(email.toLower().toUtf8());
    const QByteArray address = TlsListener::addressKey(peer);
    // Per the limiter, begin() counts the attempt as failed at once. Each later path either leaves
    // it counted, withdraws it or forgets the key.
    if (const qint64 wait = m_addressAttempts.begin(address))
        throw tooManyAttempts(wait);
    if (const qint64 wait = m_accountAttempts.begin(account)) {
        // Refused unheard: not a guess from this address.
        m_addressAttempts.withdraw(address);
        // The account's own count is left as begin() left it; only the address's is taken back
        // above.
        throw tooManyAttempts(wait);
    }

    // Done with before the check: its answer may be written at once, if the hash is quick.
    const QVariantList q = m_db.firstRow(QStringLiteral("SELECT id, password_hash, tfa_hash FROM users WHERE email = ?"),
                                        {email});
    // An unknown email keeps both counts raised by begin(), so trying addresses is slowed just
    // like trying passwords.
    if (q.isEmpty())
        throw oauthError(401, "unauthorized", "User not found");
    const QString userId = q.value(0).toString();
    const QByteArray passwordHash = q.value(1).toByteArray();
    const QByteArray tfaHash = q.value(2).toByteArray();

    // PBKDF2 is slow on purpose (about 130 ms a hash); on the event thread it would hold up
    // the check-ins of every other station meanwhile.
    QFuture<PasswordCheck> check = QtConcurrent::run(&m_hashPool, [password, code, passwordHash, tfaHash] {
        // The lambda captures copies of the password, code and hashes, so the worker thread holds
        // its own data and no references into the form or the request.
        if (!Secrets::verifySecret(password, passwordHash))
            return PasswordCheck::WrongPassword;
        // A user without a stored second-factor hash signs in with the password alone.
        if (tfaHash.isEmpty())
            return PasswordCheck::Passed;
        if (code.isEmpty())
            return PasswordCheck::CodeMissing;
        return Secrets::verifySecret(code, tfaHash) ? PasswordCheck::Passed : PasswordCheck::WrongCode;
    });
    // The context object makes the continuation run on this object's thread, so the limiters and
    // m_db are touched there and not on the hash pool.
    return check.then(this, [this, userId, account, address](PasswordCheck result) {
        return guarded([&] {
            switch (result) {
            case PasswordCheck::WrongPassword:
                // Both counts stay raised, so repeated wrong passwords grow the delay for the
                // account and for the address.
                throw oauthError(400, "invalid_grant", "Bad credentials");
            case PasswordCheck::CodeMissing:
                // The first step of a sign-in with a second factor, no guess: it does not
                // count, and it does not reset the count either (the code is what is guessed).
                m_accountAttempts.withdraw(account);
                m_addressAttempts.withdraw(address);
                // The same answer for a missing and a wrong code: the station asks again either way.
                throw oauthError(400, "tfa_required", "A one-time code is required");
            case PasswordCheck::WrongCode:
                // Unlike CodeMissing, a wrong code stays counted against both the account and the
                // address.
                throw oauthError(400, "tfa_required", "The one-time code is not valid");
            case PasswordCheck::Passed:
                break;
            }
            // A full sign-in clears every failure recorded for the account.
            m_accountAttempts.forget(account);
            // Other accounts' failures from the same address stay counted.
            m_addressAttempts.withdraw(address);
            // Read now, not before the check: the account may have been turned off meanwhile,
            // and only the right password learns that it is.
            if (!m_db.scalar(QStringLiteral("SELECT active FROM users WHERE id = ?"), {userId}).toBool())
                throw oauthError(400, "invalid_grant", "The account is deactivated");
            return issueTokens(userId);
        });
    });
}

// Exchanges a refresh token for a new pair. The token must exist, be of kind 'refresh', be
// unexpired and belong to an active user. Every failure of these is answered with invalid_grant.
HttpResponse GuestServer::refreshGrant(const QUrlQuery &form)
{
    const QByteArray refresh = formValue(form, QStringLiteral("refresh_token")).toUtf8();
    if (refresh.isEmpty())
        throw oauthError(400, "invalid_request", "refresh_token is required");
    // Only digests of tokens are stored, so the lookup hashes the presented token the same way
    // issueTokens did.
    const QString digest = QString::fromLatin1(Secrets::digest(refresh));
    const QVariantList q = m_db.firstRow(QStringLiteral("SELECT t.user_id, t.expires_at, u.active FROM tokens t"
                                                       " JOIN users u ON u.id = t.user_id"
                                                       " WHERE t.digest = ? AND t.kind = 'refresh'"),
                                        {digest});
    // expires_at is in milliseconds since the epoch; a token whose expiry equals the current time
    // already counts as expired.
    if (q.isEmpty() || q.value(1).toLongLong() <= QDateTime::currentMSecsSinceEpoch())
        throw oauthError(400, "invalid_grant", "Invalid refresh token");
    if (!q.value(2).toBool())
        throw oauthError(400, "invalid_grant", "The account is deactivated");
    const QString userId = q.value(0).toString();
    // A refresh token is good for one exchange; the answer carries its successor.
    m_db.run(QStringLiteral("DELETE FROM tokens WHERE digest = ?"), {digest});
    return issueTokens(userId);
}

// Makes two random tokens and stores only their digests with kind, user and expiry. The plain
// tokens appear once, in the answer. With tokenLifetimeSeconds = 3600, expires_at is now + 3 600
// 000 ms, and expires_in reports 3600.
HttpResponse GuestServer::issueTokens(const QString &userId)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray access = Secrets::newToken();
    const QByteArray refresh = Secrets::newToken();
    Transaction t(m_db);
    m_db.run(QStringLiteral("INSERT INTO tokens(digest, kind, user_id, expires_at, created) VALUES(?, 'access', ?, ?, ?)"),
             {QString::fromLatin1(Secrets::digest(access)), userId,
              now + m_config.tokenLifetimeSeconds * 1000, now});
    m_db.run(QStringLiteral("INSERT INTO tokens(digest, kind, user_id, expires_at, created) VALUES(?, 'refresh', ?, ?, ?)"),
             {QString::fromLatin1(Secrets::digest(refresh)), userId,
              now + m_config.refreshLifetimeSeconds * 1000, now});
    // Both rows are committed together, so neither token is stored without the other.
    t.commit();
    Json body;
    body["access_token"] = access.toStdString();
    body["token_type"] = "bearer";
    body["refresh_token"] = refresh.toStdString();
    body["expires_in"] = m_config.tokenLifetimeSeconds;
    body["scope"] = "app";
    return HttpResponse::json(body);
}

// Returns JSON null when no row matches. Because of the inner joins, an account whose user or
// agency row is missing also gives null. The columns are read by position, with 0–4 for the
// account and user and 5–7 for the agency.
Json GuestServer::accountJson(const QString &accountId)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT a.id, a.user_role, a.activated, u.first_name, u.last_name,"
                       " g.id, g.display_name, g.internal_name"
                       " FROM accounts a JOIN users u ON u.id = a.user_id JOIN agencies g ON g.id = a.agency_id"
                       " WHERE a.id = ?"),
        {accountId});
    if (!q.next())
        return nullptr;
    Json agency;
    agency["id"] = toStd(q.value(5).toString());
    agency["displayName"] = textOrNull(q.value(6).toString());
    agency["internalName"] = textOrNull(q.value(7).toString());
    // Fixed values; nothing in the tables supplies them.
    agency["aboType"] = "PROFESSIONAL";
    agency["designSettings"] = nullptr;
    Json account;
    account["id"] = toStd(q.value(0).toString());
    account["agency"] = agency;
    account["userRole"] = textOrNull(q.value(1).toString());
    account["firstName"] = textOrNull(q.value(3).toString());
    account["lastName"] = textOrNull(q.value(4).toString());
    account["newLogin"] = false;
    account["activated"] = q.value(2).toBool();
    return account;
}

// Reads all of the user's account ids first, ordered by agency display name, and only then runs
// accountJson's own query for each.
HttpResponse GuestServer::accounts(const Session &session)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT a.id FROM accounts a JOIN agencies g ON g.id = a.agency_id"
                                          " WHERE a.user_id = ? ORDER BY g.display_name"),
                           {session.userId});
    QStringList ids;
    while (q.next())
        ids.append(q.value(0).toString());
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(accountJson(id));
    return HttpResponse::json(list);
}

HttpResponse GuestServer::selectAccount(const Session &session, const QString &accountId)
{
    // Filtering by user_id makes another user's account look the same as a missing one. A null
    // result is 404, while a found but deactivated account is 403.
    const QVariant activated = m_db.scalar(QStringLiteral("SELECT activated FROM accounts WHERE id = ? AND user_id = ?"),
                                           {accountId, session.userId});
    if (activated.isNull())
        throw apiError(404, "not_found", "ACCOUNT_NOT_FOUND", QStringLiteral("ACCOUNT.ERROR.COULD_NOT_SWITCH"));
    if (!activated.toBool())
        throw apiError(403, "access_denied", "ACCOUNT_INACTIVE", QStringLiteral("ACCOUNT.ERROR.COULD_NOT_SWITCH"));
    // Stored as the user's current account; the answer describes the account just chosen.
    m_db.run(QStringLiteral("UPDATE users SET current_account_id = ? WHERE id = ?"), {accountId, session.userId});
    return HttpResponse::json(accountJson(accountId));
}

HttpResponse GuestServer::userDetails(const Session &session)
{
    // The third column is 1 or 0 according to whether a second-factor hash is stored, which
    // becomes tfaEnabled.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT email, language, tfa_hash IS NOT NULL FROM users WHERE id = ?"),
                           {session.userId});
    q.next();
    Json accountList = Json::array();
    QSqlQuery a = m_db.run(QStringLiteral("SELECT id FROM accounts WHERE user_id = ?"), {session.userId});
    QStringList ids;
    while (a.next())
        ids.append(a.value(0).toString());
    for (const QString &id : ids)
        accountList.push_back(accountJson(id));
    Json body;
    body["id"] = toStd(session.userId);
    body["origin"] = "quorvel";
    body["email"] = toStd(q.value(0).toString());
    body["currentAccount"] = accountJson(session.accountId);
    // Counts every account linked to the user, activated or not, the same set as
    // availableAccounts.
    body["validAccounts"] = qint64(ids.size());
    body["systemAdmin"] = false;
    body["onboardingTeam"] = false;
    body["tfaEnabled"] = q.value(2).toBool();
    body["language"] = textOrNull(q.value(1).toString());
    body["features"] = Json::array();
    body["availableAccounts"] = accountList;
    return HttpResponse::json(body);
}

// Takes a push token of 1 to 4096 characters and an optional platform. A new token is inserted; a
// token the same user already registered only gets its platform updated.
HttpResponse GuestServer::registerDevice(const HttpRequest &request, const Session &session)
{
    const Json body = parseJsonObject(request.body);
    const QString token = optText(body, "token");
    if (token.isEmpty() || token.size() > 4096)
        throw badRequest(QStringLiteral("\"token\" is required"));
    const QString platform = optText(body, "platform");
    // A device registered by one user stays theirs: another user signing in with a token
    // they learnt would otherwise receive that user's notifications.
    const QSqlQuery q = m_db.run(QStringLiteral("INSERT INTO devices(token, user_id, platform, created) VALUES(?, ?, ?, ?)"
                                                " ON CONFLICT(token) DO UPDATE SET platform = excluded.platform"
                                                " WHERE devices.user_id = excluded.user_id"),
                                 {token, session.userId, platform, QDateTime::currentMSecsSinceEpoch()});
    // The conflict update's WHERE clause is false when the stored row belongs to another user. In
    // that case no row changes, and the request is refused rather than moving the device.
    if (q.numRowsAffected() == 0)
        throw apiError(403, "access_denied", "DEVICE_OF_ANOTHER_USER", QStringLiteral("SCANNER.ERROR.403"));
    Json answer;
    answer["registered"] = true;
    return HttpResponse::json(answer);
}

// Deletes the token only if it belongs to the caller. An unknown token or another user's token is
// not an error, and the answer just reports removed = false.
HttpResponse GuestServer::removeDevice(const HttpRequest &request, const Session &session)
{
    const Json body = parseJsonObject(request.body);
    const QString token = optText(body, "token");
    if (token.isEmpty())
        throw badRequest(QStringLiteral("\"token\" is required"));
    QSqlQuery q = m_db.run(QStringLiteral("DELETE FROM devices WHERE token = ? AND user_id = ?"),
                           {token, session.userId});
    Json answer;
    answer["removed"] = q.numRowsAffected() > 0;
    return HttpResponse::json(answer);
}

// Matches the email exactly as given and reports whether any user row was updated, so an unknown
// email returns false.
bool GuestServer::setUserActive(Database &db, const QString &email, bool active)
{
    const QSqlQuery q = db.run(QStringLiteral("UPDATE users SET active = ? WHERE email = ?"), {active ? 1 : 0, email});
    return q.numRowsAffected() > 0;
}
