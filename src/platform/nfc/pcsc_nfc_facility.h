#pragma once

#include "platform/log_sink.h"
#include "platform/nfc_facility.h"

#include <QString>
#include <memory>
#include <thread>
#include <vector>

struct PcscCalls;

// The desktop's NFC facility: contactless readers through the PC/SC daemon (pcscd), never USB
// directly, so any reader with a PC/SC driver serves (the ACR122U family, and readers that take the
// PC/SC storage-card commands). Cards are handled as NFC Forum Type 2 tags (Type2Tag).
//
// Available means the daemon answers and lists at least one reader. A session runs on a worker
// thread of its own, which waits for cards in SCardGetStatusChange and makes every card call, so
// a slow reader or a long write never holds up the user interface; stopping cancels its wait. Each
// card that comes to a reader is connected, inspected and handed to the handler on the
// user-interface thread; its writes go back to the worker. A card that stays on the reader is
// handed over once per session; a card that could not be read is logged and waits to be taken off.
// Readers coming or going emit availabilityChanged while a session runs (only a session watches
// the daemon); when the daemon goes away the session ends with a log line and sessionEnded.
class PcscNfcFacility : public NfcFacility
{
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("PcscNfcFacility");

    explicit PcscNfcFacility(QObject *parent = nullptr);
    // With other calls in place of the daemon's (tests).
    explicit PcscNfcFacility(std::shared_ptr<const PcscCalls> calls, QObject *parent = nullptr);
    // Stops the session and waits for its worker, which at most finishes the card call under way.
    ~PcscNfcFacility() override;

    QCoro::Task<bool> isAvailable() override;
    SessionId startSession(TagHandler handler) override;
    void stopSession(SessionId session, const QString &errorMessage = {}) override;

    // Whether a session is open: started, not stopped, and its worker still waiting for cards.
    bool isSessionOpen() const;
    // How often the open session has asked the daemon for reader changes so far (tests).
    int statusWaits() const;

    struct Session;

private:
    void joinFinishedWorkers();

    PlatformLog _log{tag};
    std::shared_ptr<const PcscCalls> _calls;
    std::shared_ptr<Session> _session;
    SessionId _lastSessionId = 0;
    struct Worker
    {
        std::shared_ptr<Session> session;
        std::thread thread;
    };
    std::vector<Worker> _workers;
};
