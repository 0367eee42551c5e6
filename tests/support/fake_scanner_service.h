#pragma once

#include "services/local/scan_submitter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorosignal.h>

// Opens once for every submission that waits on it.
class ScanGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Stands in for the scan pipeline on screen tests: writes down every submission and answers
// from a queue (an empty queue answers "navigated away"). While `holding` is set a submission
// waits until release() — a server that does not answer.
class FakeScannerService : public ScanSubmitter
{
public:
    struct Call
    {
        QString text;
        std::optional<QList<AgreementResult>> agreements;
    };

    QCoro::Task<std::optional<ScanResult>> submitScan(QString qrData, std::optional<QList<AgreementResult>> agreements,
                                                      std::optional<ExplicitGuest> = std::nullopt) override
    {
        Call call;
        call.text = qrData;
        call.agreements = agreements;
        calls.append(call);
        std::optional<ScanResult> answer;
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        if (holding)
            co_await qCoro(&gate, &ScanGate::released);
        co_return answer;
    }

    void release() { Q_EMIT gate.released(); }

    QList<Call> calls;
    QList<std::optional<ScanResult>> answers;
    bool holding = false;

private:
    ScanGate gate;
};

// Answers the screen tests queue most: a code the server does not know, and one guest let in.
inline ScanResult refusedScan()
{
    ScanResult result;
    result.error = QStringLiteral("Zu diesem Code gibt es keinen Gast.");
    return result;
}

inline ScanResult welcomeScan()
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-1");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.firstName = QStringLiteral("Anna");
    guest.visitorCount = 1;
    result.guestInfo = guest;
    result.guestList = QList<GuestListElement>{};
    result.settings = ScannerSettings();
    return result;
}
