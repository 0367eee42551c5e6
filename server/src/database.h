#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <stdexcept>

struct DatabaseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The server's SQLite store. Every statement is prepared and bound; nothing from a
// request is ever spliced into SQL text.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    enum class Mode { ReadWrite, ReadOnly };
    bool open(const QString &path, QString *error, Mode mode = Mode::ReadWrite);
    void createSchema();
    // Drops every table, so the next createSchema starts empty.
    void dropAll();

    QSqlQuery run(const QString &sql, const QVariantList &binds = {});
    // The first row's values, empty when there is none; the statement is done with on return.
    QVariantList firstRow(const QString &sql, const QVariantList &binds = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

    // Copies the whole database, as of one moment, into a new file at `path` (replacing a file
    // there only once the copy is complete). Safe beside a writer: it reads one snapshot.
    void backupTo(const QString &path);

    // A statement still stepping when its connection commits keeps the connection's read
    // snapshot, and with it the write-ahead log, from being folded back into the file:
    // refuses to go on while one is.
    void requireNoOpenStatement(const char *beforeWhat, const void *except = nullptr) const;

    QString meta(const QString &key) const;
    void setMeta(const QString &key, const QString &value);

    QSqlDatabase &db() { return m_db; }

private:
    QString m_connection;
    QSqlDatabase m_db;
};

// Commits when commit() is called; rolls back otherwise, also when an exception leaves
// the scope, so a refused request leaves the data as it was.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};
