#pragma once

#include "credential_store.h"

#include <QHash>
#include <QSet>
#include <chrono>

// Secret Service (over D-Bus) through QtKeychain, asynchronous throughout: no nested event loops.
// Values read or written in this run are remembered, so the token that every request reads costs
// one D-Bus round trip per run instead of one per request.
//
// A call that gets no answer within `answerTime` (a locked keyring whose password prompt nobody
// sees, a hung daemon) counts as an unusable store: the station falls back to memory with its
// notice instead of hanging at the sign-in.
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultAnswerTime{10000};

    explicit KeychainCredentialStore(QString serviceName = QStringLiteral("quorvel-checkin"), QObject *parent = nullptr,
                                     std::chrono::milliseconds answerTime = defaultAnswerTime);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool isPersistent() const override { return _persistent; }

Q_SIGNALS:
    // A read that others may be waiting for has its answer (in _known).
    void readSettled();

private:
    void fallBackToMemory(const QString &operation, const QString &reason);

    QString _serviceName;
    std::chrono::milliseconds _answerTime;
    bool _persistent = true;
    // key -> value; an empty optional records a key known to be absent.
    QHash<QString, std::optional<QString>> _known;
    // Keys whose read is on its way: a second read of one waits for that answer instead of asking
    // again (the start reads the sign-in early, while the window is built).
    QSet<QString> _reading;
};
