#pragma once

#include "base/exceptions.h"
#include "services/quorvel/guest_lookup.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <qcoro/qcorosignal.h>
#include <variant>

// Opens once for every lookup that waits on it.
class LookupGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Stands in for the check-in logic's guest lookup on screen tests: writes down every text and
// answers from a queue, a guest or the reason why there is none (an empty queue has no guest).
// While `holding` is set a lookup waits until release(), so a test can let answers arrive late or
// in another order than their questions.
class FakeGuestLookup : public GuestLookup
{
public:
    using Answer = std::variant<GuestInfo, QString>;

    QCoro::Task<GuestInfo> getGuestInfoFromQrData(QString qrData) override
    {
        texts.append(qrData);
        Answer answer = answers.isEmpty() ? Answer(QStringLiteral("SCANNER.ERROR.404")) : answers.takeFirst();
        if (holding)
            co_await qCoro(&_gate, &LookupGate::released);
        if (const QString *reason = std::get_if<QString>(&answer))
            throw StationException(*reason);
        co_return std::get<GuestInfo>(answer);
    }

    // Lets every waiting lookup have its answer.
    void release() { Q_EMIT _gate.released(); }

    QStringList texts;
    QList<Answer> answers;
    bool holding = false;

private:
    LookupGate _gate;
};
