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

    bool open(const QString &path, QString *error);
    void createSchema();
    // Drops every table, so the next createSchema starts empty.
    void dropAll();

    QSqlQuery run(const QString &sql, const QVariantList &binds = {});
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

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
