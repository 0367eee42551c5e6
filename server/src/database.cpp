/*
 * Keeps one named Qt SQLite connection per Database object and runs every statement through it.
 * open sets up the connection: read-only mode first checks that the file exists, and read-write
 * mode turns on WAL, foreign keys, a busy wait and a larger cache. createSchema applies kSchema,
 * and run prepares, binds and executes a statement, with firstRow, scalar and setMeta built on top
 * of it. Before a write in autocommit mode and before each Transaction commit,
 * requireNoOpenStatement walks SQLite's own statement list and throws if another statement is
 * still stepping. Failures surface as DatabaseError, except in open, which reports them through
 * its error out-parameter.
 */
#include "database.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace {
// Shared by every Database in the process so each gets its own connection name; Qt keys
// connections by name, so two objects must not share one.
QAtomicInt connectionCounter;

// Run in this order by createSchema. Each statement uses IF NOT EXISTS or IF EXISTS, so running
// the list against an existing file only adds what is missing.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS agencies (id TEXT PRIMARY KEY, display_name TEXT, internal_name TEXT)",
    "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " first_name TEXT, last_name TEXT, password_hash TEXT NOT NULL, tfa_hash TEXT,"
    " current_account_id TEXT, language TEXT, created INTEGER, active INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, agency_id TEXT NOT NULL,"
    " user_role TEXT, activated INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, kind TEXT NOT NULL, user_id TEXT NOT NULL,"
    " expires_at INTEGER NOT NULL, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS events (id TEXT PRIMARY KEY, agency_id TEXT NOT NULL, display_name TEXT,"
    " internal_name TEXT, status TEXT, visibility TEXT, event_type TEXT, use_date INTEGER NOT NULL DEFAULT 0,"
    " start_date INTEGER, end_date INTEGER, sort_order TEXT, max_visitor INTEGER,"
    " account_checkin INTEGER NOT NULL DEFAULT 1, location TEXT, created INTEGER)",
    "CREATE TABLE IF NOT EXISTS guests (id TEXT PRIMARY KEY, event_id TEXT NOT NULL, code TEXT UNIQUE,"
    " checkin_id TEXT NOT NULL, status TEXT NOT NULL, vip INTEGER NOT NULL DEFAULT 0, salutation TEXT,"
    " title TEXT, first_name TEXT, last_name TEXT, email TEXT, company TEXT, position TEXT, age INTEGER,"
    " birthday INTEGER, language TEXT, internal_note TEXT, event_internal_note TEXT, client_card TEXT,"
    " created INTEGER NOT NULL, modified INTEGER NOT NULL, invited INTEGER, confirmed INTEGER, declined INTEGER)",
    // The guest search's order, so an event's guests are read in answer order instead of sorted
    // afterwards (the former index on the names compared them case-sensitively, which the
    // search's ORDER BY could not use).
    "DROP INDEX IF EXISTS guests_event",
    "CREATE INDEX IF NOT EXISTS guests_event_name ON guests(event_id, last_name COLLATE NOCASE,"
    " first_name COLLATE NOCASE, id)",
    "CREATE INDEX IF NOT EXISTS guests_card ON guests(event_id, client_card)",
    "CREATE TABLE IF NOT EXISTS persons (guest_id TEXT NOT NULL, idx INTEGER NOT NULL, first_name TEXT,"
    " last_name TEXT, birthday INTEGER, checked_in INTEGER NOT NULL DEFAULT 0, checkin_date INTEGER,"
    " checked_out INTEGER NOT NULL DEFAULT 0, checkout_date INTEGER, PRIMARY KEY (guest_id, idx))",
    "CREATE TABLE IF NOT EXISTS presence (id INTEGER PRIMARY KEY AUTOINCREMENT, guest_id TEXT NOT NULL,"
    " idx INTEGER NOT NULL, checkin INTEGER NOT NULL, checkin_user_id TEXT, checkin_user_name TEXT,"
    " checkout INTEGER, checkout_user_id TEXT, checkout_user_name TEXT)",
    "CREATE INDEX IF NOT EXISTS presence_guest ON presence(guest_id, idx)",
    "CREATE TABLE IF NOT EXISTS tickets (id TEXT PRIMARY KEY, guest_id TEXT NOT NULL, idx INTEGER NOT NULL,"
    " sort INTEGER NOT NULL DEFAULT 0, display_name TEXT, type TEXT, color TEXT, gross_price REAL,"
    " tax_rate INTEGER, currency TEXT, seat_area TEXT, seat_row TEXT, seat_number TEXT, seat_info TEXT,"
    " max_checkins INTEGER NOT NULL DEFAULT 1, checkin_count INTEGER NOT NULL DEFAULT 0,"
    " value_card_code TEXT UNIQUE)",
    "CREATE INDEX IF NOT EXISTS tickets_guest ON tickets(guest_id, idx, sort)",
    "CREATE TABLE IF NOT EXISTS ticket_checkins (id INTEGER PRIMARY KEY AUTOINCREMENT, ticket_id TEXT NOT NULL,"
    " at INTEGER NOT NULL, user_id TEXT, user_name TEXT)",
    "CREATE TABLE IF NOT EXISTS agreements (id TEXT PRIMARY KEY, event_id TEXT NOT NULL, display_name TEXT,"
    " description TEXT, appearance TEXT, sort_order INTEGER, logic_type TEXT)",
    "CREATE TABLE IF NOT EXISTS guest_agreements (guest_id TEXT NOT NULL, agreement_id TEXT NOT NULL,"
    " status TEXT, signature BLOB, answered_at INTEGER, answered_by TEXT, PRIMARY KEY (guest_id, agreement_id))",
    "CREATE TABLE IF NOT EXISTS client_cards (code TEXT PRIMARY KEY, agency_id TEXT NOT NULL, first_name TEXT,"
    " last_name TEXT, email TEXT, company TEXT)",
    "CREATE TABLE IF NOT EXISTS labels (digest TEXT PRIMARY KEY, guest_id TEXT NOT NULL, persons TEXT NOT NULL,"
    " created INTEGER NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS devices (token TEXT PRIMARY KEY, user_id TEXT NOT NULL, platform TEXT,"
    " created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS translations (language TEXT PRIMARY KEY, content_hash TEXT NOT NULL,"
    " version INTEGER NOT NULL, last_modified INTEGER NOT NULL)",
};

// The same 17 tables that kSchema creates; a table added there must be added here too, or dropAll
// leaves it behind. Indexes go with their tables.
const char *const kTables[] = {"meta", "agencies", "users", "accounts", "tokens", "events", "guests",
                               "persons", "presence", "tickets", "ticket_checkins", "agreements",
                               "guest_agreements", "client_cards", "labels", "devices", "translations"};
} // namespace

// fetchAndAddRelaxed returns the value before the increment, so the first object gets suffix 0,
// the next 1, and so on.
Database::Database()
    : m_connection(QStringLiteral("quorvel-server-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    // m_db only becomes valid once open has called addDatabase, so an object that was never opened
    // has nothing to remove.
    if (m_db.isValid()) {
        m_db.close();
        // The handle is released before removeDatabase because Qt expects no QSqlDatabase to still
        // refer to a connection it removes.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool Database::open(const QString &path, QString *error, Mode mode)
{
    // The connection is registered before any check, so even a failed open leaves it registered
    // for the destructor to remove.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (mode == Mode::ReadOnly) {
        // Gives a clear message for a missing file instead of the driver's open error.
        if (!QFile::exists(path)) {
            *error = QStringLiteral("no database at %1").arg(path);
            return false;
        }
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    if (mode == Mode::ReadOnly)
        return true;
    // run throws, and the catch turns that into open's false-with-message result.
    try {
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
        run(QStringLiteral("PRAGMA foreign_keys=ON"));
        // A negative cache_size counts kibibytes, so -65536 asks for 64 MiB of page cache.
        run(QStringLiteral("PRAGMA busy_timeout=5000"));
        // The large sample event's search reads most of the file; with SQLite's default of
        // 2 MiB of cache every search read it from disk again.
        run(QStringLiteral("PRAGMA cache_size=-65536"));
    } catch (const DatabaseError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Database::createSchema()
{
    for (const char *sql : kSchema)
        run(QString::fromLatin1(sql));
    // Columns added after data sets were made with the tables above.
    if (scalar(QStringLiteral("SELECT 1 FROM pragma_table_info('users') WHERE name = 'active'")).isNull())
        run(QStringLiteral("ALTER TABLE users ADD COLUMN active INTEGER NOT NULL DEFAULT 1"));
}

void Database::dropAll()
{
    for (const char *table : kTables)
        run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
}

namespace {

sqlite3 *connectionHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    // Returns null when the driver's handle is missing or of another type; callers then skip the
    // open-statement checks.
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.constData())
                                                                  : nullptr;
}

sqlite3_stmt *statementHandle(const QSqlQuery &q)
{
    // result() can be null, for example before a prepare, so it is tested before asking for its
    // handle.
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
        ? *static_cast<sqlite3_stmt *const *>(h.constData())
        : nullptr;
}

} // namespace

void Database::requireNoOpenStatement(const char *beforeWhat, const void *except) const
{
    sqlite3 *handle = connectionHandle(m_db);
    if (!handle)
        return;
    // sqlite3_next_stmt visits every prepared statement of the connection. Only busy ones, meaning
    // stepped but not yet reset, count. except lets run leave out the statement it is about to
    // execute.
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s)) {
        if (s != except && sqlite3_stmt_busy(s))
            throw DatabaseError(std::string("a statement is still open before ") + beforeWhat + ": "
                                + sqlite3_sql(s));
    }
}

void Database::backupTo(const QString &path)
{
    // VACUUM INTO refuses an existing file: the copy goes next to it and replaces it when whole.
    const QString partial = path + QStringLiteral(".partial");
    // VACUUM INTO fails on an existing target, so a leftover .partial from an earlier attempt is
    // removed first.
    QFile::remove(partial);
    run(QStringLiteral("VACUUM INTO ?"), {partial});
    // QFile::rename does not overwrite an existing file, so the old copy has to go first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw DatabaseError(("cannot write " + path).toStdString());
    }
}

QSqlQuery Database::run(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db);
    // Forward-only, so Qt keeps no rows it has already read.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(("prepare failed: " + q.lastError().text()).toStdString());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    // A write outside a transaction commits at once: the same rule as for a commit.
    if (sqlite3 *handle = connectionHandle(m_db); handle && sqlite3_get_autocommit(handle)) {
        sqlite3_stmt *statement = statementHandle(q);
        if (statement && !sqlite3_stmt_readonly(statement))
            requireNoOpenStatement("a write", statement);
    }
    if (!q.exec())
        throw DatabaseError(("statement failed: " + q.lastError().text()).toStdString());
    // The caller owns the returned query. A result left partly read can keep its statement busy
    // for later checks, which is why firstRow and scalar call finish.
    return q;
}

QVariantList Database::firstRow(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(sql, binds);
    QVariantList values;
    if (q.next()) {
        for (int i = 0, n = q.record().count(); i < n; ++i)
            values.append(q.value(i));
    }
    // finish resets the statement so it no longer counts as open.
    q.finish();
    return values;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(sql, binds);
    // A missing row and a SQL NULL both give a null QVariant, and callers test isNull for "not
    // found".
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

QString Database::meta(const QString &key) const
{
    // Being const, this cannot call run, so it prepares its own query. A prepare or exec failure
    // and a missing key both return an empty string.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return {};
}

void Database::setMeta(const QString &key, const QString &value)
{
    // An upsert: a new key is inserted, and an existing key gets its value replaced.
    run(QStringLiteral("INSERT INTO meta(key, value) VALUES(?, ?)"
                       " ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
        {key, value});
}

Transaction::Transaction(Database &db) : m_db(db)
{
    // A failed begin throws, so no Transaction exists and its destructor never rolls back.
    if (!m_db.db().transaction())
        throw DatabaseError("cannot begin a transaction");
}

Transaction::~Transaction()
{
    // m_done is only set after a successful commit, so a commit that throws still ends in a
    // rollback here.
    if (!m_done)
        m_db.db().rollback();
}

void Transaction::commit()
{
    // Refuses the commit while a statement is still stepping.
    m_db.requireNoOpenStatement("a commit");
    if (!m_db.db().commit())
        throw DatabaseError("commit failed");
    m_done = true;
}
