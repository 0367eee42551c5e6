#pragma once

#include "services/local/logging_service.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class NfcFacility;

// Writes a guest's client card: one NDEF message with one NFC Forum Text record, written to the
// next card held to a reader of the device's NFC facility.
class NfcService : private Loggable
{
public:
    NfcService();

    // The card text for a guest: "quorvel;" + visitor id + ";0;0".
    static QString cardText(const QString &visitorId);
    // The NDEF message with the one Text record: language "en", UTF-8.
    static QByteArray textMessage(const QString &text);

    QCoro::Task<bool> isAvailable();
    // Returns once the session is started, not when a card was written.
    QCoro::Task<void> writeToNfcTag(QString text);
    QCoro::Task<void> stopNfcSession();

private:
    // One card of the session: written when it can be, and the session ends either way.
    QCoro::Task<void> writeMessage(class NfcTag &tag, QByteArray message);

    NfcFacility &_facility;
};
