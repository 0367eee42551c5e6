#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// A card held to the reader during a session: what the card writer needs of it.
class NfcTag
{
public:
    virtual ~NfcTag() = default;

    // Whether the card offers an NDEF area this station can write: a known card type, formatted
    // for NDEF, not locked.
    virtual bool isNdefWritable() const = 0;
    // Room for the NDEF message in bytes (the message itself, without its framing).
    virtual int ndefCapacity() const = 0;
    // Writes one NDEF message (the message bytes; the framing on the card is the tag's business)
    // and reads it back. Throws NfcException when the card refuses, is taken away or reads back
    // different: the card then holds either its old content or an empty message, never a
    // half-written one that reads as valid.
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

    // Whether a session could find cards now (the service answers and a reader is present).
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Starts a session: the handler runs once for each card that comes to a reader, until the
    // session is stopped. Starting replaces a session that is still open. The card stays valid
    // until the handler's task has finished, even when the session is stopped meanwhile.
    virtual void startSession(TagHandler handler) = 0;
    // Ends the open session, if any; a non-empty message is an error the facility may show.
    virtual void stopSession(const QString &errorMessage = {}) = 0;

Q_SIGNALS:
    // A reader came or went, or the service started or stopped: isAvailable may answer otherwise.
    // A facility may notice such changes only while a session is open; ask isAvailable otherwise.
    void availabilityChanged();
};

// A device without an NFC facility: never available, sessions find nothing.
class NoNfcFacility : public NfcFacility
{
public:
    using NfcFacility::NfcFacility;
    QCoro::Task<bool> isAvailable() override { co_return false; }
    void startSession(TagHandler) override {}
    void stopSession(const QString & = {}) override {}
};
