#pragma once

#include "base/exceptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// Why a card did not take a message; the card writer tells staff which it was.
enum class NfcCardProblem {
    None,
    // Not a tag this station can write (another card type, a foreign capability container).
    NotSupported,
    // Lock bits or a read-only capability container.
    Locked,
    // Pages the message needs want a password (or could not even be read).
    PasswordProtected,
    // The message does not fit.
    TooSmall,
    // The card went away or stopped answering during the write.
    Lost,
};

// A card write that failed, and why. Prints as an NfcException.
class NfcCardError : public NfcException
{
public:
    NfcCardError(NfcCardProblem problem, const QString &message)
        : NfcException(message)
        , _problem(problem)
    {
    }
    NfcCardProblem problem() const { return _problem; }

private:
    NfcCardProblem _problem;
};

// A card held to the reader during a session: what the card writer needs of it.
class NfcTag
{
public:
    virtual ~NfcTag() = default;

    // Whether the card offers an NDEF area this station can write: a known card type, formatted
    // for NDEF, not locked.
    virtual bool isNdefWritable() const = 0;
    // Why not, when it is not writable; None when it is.
    virtual NfcCardProblem problem() const = 0;
    // Room for the NDEF message in bytes (the message itself, without its framing).
    virtual int ndefCapacity() const = 0;
    // Writes one NDEF message (the message bytes; the framing on the card is the tag's business)
    // and reads it back. Throws NfcException (an NfcCardError where the cause is known) when the
    // card refuses, is taken away or reads back different: the card then holds either its old
    // content or an empty message, never a half-written one that reads as valid.
    virtual QCoro::Task<void> writeNdef(QByteArray message) = 0;
};

// The device's NFC facility: readers, and sessions in which each card held to a reader is handed
// to a handler. A facility without readers (or without the service behind them) is not available.
class NfcFacility : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    using TagHandler = std::function<QCoro::Task<void>(NfcTag &tag)>;
    // Names one session; never reused within a run. 0 names none.
    using SessionId = quint64;

    // Whether a session could find cards now (the service answers and a reader is present).
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Starts a session and returns its id: the handler runs once for each card that comes to a
    // reader, until the session is stopped. Starting replaces a session that is still open. The
    // card stays valid until the handler's task has finished, even when the session is stopped
    // meanwhile.
    virtual SessionId startSession(TagHandler handler) = 0;
    // Ends the session with this id if it is still the open one: a late handler of an old session
    // never ends a newer one. A non-empty message is an error the facility may show.
    virtual void stopSession(SessionId session, const QString &errorMessage = {}) = 0;

Q_SIGNALS:
    // A reader came or went, or the service started or stopped: isAvailable may answer otherwise.
    // A facility may notice such changes only while a session is open; ask isAvailable otherwise.
    void availabilityChanged();
    // The session ended by itself (the service went away or could not be reached), not by a stop.
    void sessionEnded(NfcFacility::SessionId session);
};

// A device without an NFC facility: never available, sessions find nothing.
class NoNfcFacility : public NfcFacility
{
public:
    using NfcFacility::NfcFacility;
    QCoro::Task<bool> isAvailable() override { co_return false; }
    SessionId startSession(TagHandler) override { return ++_sessions; }
    void stopSession(SessionId, const QString & = {}) override {}

private:
    SessionId _sessions = 0;
};
