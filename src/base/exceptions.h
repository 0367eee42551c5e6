#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Every failure the station raises or translates derives from QuorvelError, so a caller that
// catches "any failure" still has a text to log. Program errors (std::logic_error and the like)
// are deliberately outside this hierarchy.
class QuorvelError : public std::exception
{
public:
    explicit QuorvelError(QString message);
    const QString &message() const { return _message; }
    // The text form used in "(): Ex: " log lines and shown to users where a screen says so.
    virtual QString text() const = 0;
    const char *what() const noexcept override;

private:
    QString _message;
    mutable QByteArray _what;
};

// The station's own error. Its text form is "Exception: " + message; scanning screens show
// the bare message.
class StationException : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    QString text() const override { return QStringLiteral("Exception: ") + message(); }
};

// A card reader or card refused, went away or answered what no card of its kind answers.
class NfcException : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    QString text() const override { return QStringLiteral("NfcException: ") + message(); }
};

// The server could not be reached, the connection broke, or no answer came in time.
class NetworkException : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    QString text() const override { return QStringLiteral("NetworkException: ") + message(); }
};

// Bytes that are not strict UTF-8, or text that is not JSON.
class FormatException : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    QString text() const override { return QStringLiteral("FormatException: ") + message(); }
};

// A JSON value of the wrong kind where a record requires another.
class TypeError : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
    QString text() const override { return QStringLiteral("TypeError: ") + message(); }
};

// The text of any exception for "(): Ex: " lines, bounded as logValue bounds it.
QString exceptionText(const std::exception &e);
