#pragma once

#include "base/exceptions.h"
#include "platform/nfc_facility.h"

#include <QByteArrayList>
#include <QStringList>
#include <optional>

// An NFC facility for tests: availability is set by the test, and present() holds a card to the
// open session's reader. The card keeps what was written to it; `failWrite` makes it refuse.
class FakeNfcFacility : public NfcFacility
{
public:
    struct Card : NfcTag
    {
        bool writable = true;
        int capacity = 492;
        std::optional<QString> failWrite;
        QByteArrayList written;

        bool isNdefWritable() const override { return writable; }
        int ndefCapacity() const override { return capacity; }
        QCoro::Task<void> writeNdef(QByteArray message) override
        {
            if (failWrite)
                throw NfcException(*failWrite);
            if (message.size() > capacity)
                throw NfcException(QStringLiteral("message of %1 bytes, room for %2").arg(message.size()).arg(capacity));
            written.append(message);
            co_return;
        }
    };

    bool available = true;
    bool sessionOpen = false;
    int sessionsStarted = 0;
    // "stop" or "stop: <message>" for each stopSession on an open session.
    QStringList stops;

    QCoro::Task<bool> isAvailable() override { co_return available; }
    void startSession(TagHandler handler) override
    {
        _handler = std::move(handler);
        sessionOpen = true;
        ++sessionsStarted;
    }
    void stopSession(const QString &errorMessage = {}) override
    {
        if (!sessionOpen)
            return;
        sessionOpen = false;
        _handler = nullptr;
        stops.append(errorMessage.isEmpty() ? QStringLiteral("stop") : QStringLiteral("stop: ") + errorMessage);
    }

    // Holds the card to the reader; false when no session is open. The handler's task is handed
    // back so the test can wait for it.
    std::optional<QCoro::Task<void>> present(Card &card)
    {
        if (!sessionOpen || !_handler)
            return std::nullopt;
        TagHandler handler = _handler;
        return handler(card);
    }

private:
    TagHandler _handler;
};
