#pragma once

#include "platform/nfc_facility.h"
#include "services/local/logging_service.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// How a card session of the writer ended, other than by a stop.
struct NfcWriteOutcome
{
    enum class Kind {
        // The message is on the card and read back.
        Written,
        // The card cannot take it (problem says why); nothing on it changed.
        Refused,
        // The card went away or stopped answering during the write; it holds its old content or
        // an empty message.
        Lost,
        // The facility ended the session by itself (its service went away).
        ReaderGone,
    };
    Kind kind = Kind::Written;
    NfcCardProblem problem = NfcCardProblem::None;

    bool operator==(const NfcWriteOutcome &) const = default;
};

// Writes a guest's client card: one NDEF message with one NFC Forum Text record, written to the
// next card held to a reader of the device's NFC facility.
class NfcService : public QObject, private Loggable
{
    Q_OBJECT
public:
    using SessionId = NfcFacility::SessionId;

    NfcService();

    // The card text for a guest: "quorvel;" + visitor id + ";0;0".
    static QString cardText(const QString &visitorId);
    // The NDEF message with the one Text record: language "en", UTF-8.
    static QByteArray textMessage(const QString &text);

    QCoro::Task<bool> isAvailable();
    // Returns once the session is started, not when a card was written: the session's id, which
    // sessionFinished names; 0 when NFC is not available.
    QCoro::Task<SessionId> writeToNfcTag(QString text);
    // Ends that session if it is still open; 0: the one this service started last.
    QCoro::Task<void> stopNfcSession(SessionId session = 0);

Q_SIGNALS:
    // The session ended with a card (or the facility ended it by itself); not sent for a stop.
    void sessionFinished(NfcService::SessionId session, NfcWriteOutcome outcome);

private:
    // One card of the session: written when it can be, and this session ends either way.
    QCoro::Task<void> writeMessage(NfcTag &tag, QByteArray message, SessionId session);
    void finish(SessionId session, NfcWriteOutcome outcome);

    NfcFacility &_facility;
    // The session started last, while it is open.
    SessionId _session = 0;
};
