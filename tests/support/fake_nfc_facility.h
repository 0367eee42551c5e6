#pragma once

#include "base/exceptions.h"
#include "platform/nfc_facility.h"

#include <QByteArrayList>
#include <QStringList>
#include <optional>

// An NFC facility for tests: availability is set by the test, and present() holds a card to the
// open session's reader. The card keeps what was written to it; `failWrite` makes it refuse (with
// `failProblem` as the cause). Sessions have ids as the real facility's do: a stop names the
// session it ends, and only the open one ends.
class FakeNfcFacility : public NfcFacility
{
public:
    struct Card : NfcTag
    {
        bool writable = true;
        NfcCardProblem refusal = NfcCardProblem::NotSupported;
        int capacity = 492;
        std::optional<QString> failWrite;
        NfcCardProblem failProblem = NfcCardProblem::Lost;
        QByteArrayList written;

        // A card as a test row describes it: writable, or refused for `problem`; with this much
        // room; failing its write with `failWrite` (for `problem`) when that is not empty.
        static Card described(bool writable, NfcCardProblem problem, int capacity, const QString &failWrite = {})
        {
            Card card;
            card.writable = writable;
            card.refusal = problem;
            card.failProblem = problem;
            card.capacity = capacity;
            if (!failWrite.isEmpty())
                card.failWrite = failWrite;
            return card;
        }

        bool isNdefWritable() const override { return writable; }
        NfcCardProblem problem() const override { return writable ? NfcCardProblem::None : refusal; }
        int ndefCapacity() const override { return capacity; }
        QCoro::Task<void> writeNdef(QByteArray message) override
        {
            if (failWrite)
                throw NfcCardError(failProblem, *failWrite);
            if (message.size() > capacity)
                throw NfcCardError(NfcCardProblem::TooSmall, QStringLiteral("message of %1 bytes, room for %2").arg(message.size()).arg(capacity));
            written.append(message);
            co_return;
        }
    };

    bool available = true;
    bool sessionOpen = false;
    int sessionsStarted = 0;
    // The id of the session started last.
    SessionId session = 0;
    // "stop" or "stop: <message>" for each stopSession on an open session.
    QStringList stops;

    QCoro::Task<bool> isAvailable() override { co_return available; }
    SessionId startSession(TagHandler handler) override
    {
        _handler = std::move(handler);
        sessionOpen = true;
        ++sessionsStarted;
        return session = SessionId(sessionsStarted);
    }
    void stopSession(SessionId id, const QString &errorMessage = {}) override
    {
        if (!sessionOpen || id != session)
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

    // The handler of the open session, kept by the test to hold a card to it later, as a card
    // handed over just before a stop reaches its handler after the stop.
    TagHandler handler() const { return _handler; }

    // The open session ends by itself, as when the reader's service goes away.
    void endByItself()
    {
        if (!sessionOpen)
            return;
        sessionOpen = false;
        _handler = nullptr;
        Q_EMIT sessionEnded(session);
    }

private:
    TagHandler _handler;
};
