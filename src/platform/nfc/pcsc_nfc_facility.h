#pragma once

#include "platform/log_sink.h"
#include "platform/nfc_facility.h"

#include <QString>
#include <memory>
#include <thread>
#include <vector>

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
// the daemon); when the daemon goes away the session ends with a log line.
class PcscNfcFacility : public NfcFacility
{
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("PcscNfcFacility");

    explicit PcscNfcFacility(QObject *parent = nullptr);
    // Stops the session and waits for its worker, which at most finishes the card call under way.
    ~PcscNfcFacility() override;

    QCoro::Task<bool> isAvailable() override;
    void startSession(TagHandler handler) override;
    void stopSession(const QString &errorMessage = {}) override;

    // Whether a session is open: started, not stopped, and its worker still waiting for cards.
    bool isSessionOpen() const;

    struct Session;

Q_SIGNALS:
    // The open session ended by itself (the daemon went away or could not be reached).
    void sessionEnded();

private:
    void joinFinishedWorkers();

    PlatformLog _log{tag};
    std::shared_ptr<Session> _session;
    struct Worker
    {
        std::shared_ptr<Session> session;
        std::thread thread;
    };
    std::vector<Worker> _workers;
};
