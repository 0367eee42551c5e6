#pragma once

#include <QByteArray>
#include <QtGlobal>

// A card's answer to one command: the response bytes and the status word (0x9000 means done).
struct CardResponse
{
    QByteArray data;
    quint16 status = 0;

    bool ok() const { return status == 0x9000; }
};

// A connection to one card on a reader: one command APDU in, its response out. Calls block until
// the reader answers, so the facility makes them off the user-interface thread.
class CardChannel
{
public:
    virtual ~CardChannel() = default;

    // The answer to reset as the reader reports it; for a contactless card the reader builds it.
    virtual QByteArray atr() const = 0;
    // Sends one command APDU and returns whatever status word comes back. Throws NfcException when
    // the card or the reader is gone.
    virtual CardResponse transmit(const QByteArray &apdu) = 0;
    // Activates the card anew. A Type 2 tag that gets a command it does not know stops answering
    // until it is selected again. Throws NfcException when the card is gone.
    virtual void reactivate() = 0;
};
