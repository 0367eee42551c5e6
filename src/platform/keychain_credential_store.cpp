/*
 * Reads, writes and removes secrets through QtKeychain jobs. runJob() runs each job as a coroutine
 * that waits for the job's finished signal or gives up after `_answerTime`. `_known` caches values
 * and absences, so repeated reads need no job. `_reading` together with the readSettled signal
 * lets concurrent reads of one key share a single job. Any job error other than a missing entry
 * goes to fallBackToMemory(), which clears `_persistent`; from then on values live only in
 * `_known`.
 */
#include "keychain_credential_store.h"

#include "platform/log_sink.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {
const QString tag = QStringLiteral("KeychainCredentialStore");

// A finished job's outcome, taken before the job deletes itself.
struct JobOutcome
{
    QKeychain::Error error;
    QString errorString;
    QString value;
};

template<typename JobT>
QCoro::Task<JobOutcome> runJob(JobT *job, std::chrono::milliseconds answerTime)
{
    // The job deletes itself later (deleteLater), so it is still readable when finished arrives;
    // one that never finishes is left to its own devices.
    job->setAutoDelete(true);
    // With QtKeychain's insecure fallback off, a job fails instead of storing the secret
    // unencrypted when no keychain is reachable.
    job->setInsecureFallback(false);
    // Listen before starting, in case a job reports at once.
    auto finished = qCoro(job, &QKeychain::Job::finished, answerTime);
    job->start();
    // The awaited result is empty when no finished signal came within answerTime; that timeout
    // then becomes an OtherError like any other failure.
    const auto answered = co_await std::move(finished);
    if (!answered)
        co_return JobOutcome{QKeychain::OtherError, QStringLiteral("no answer within %1 ms").arg(answerTime.count()), {}};
    JobOutcome outcome{job->error(), job->errorString(), {}};
    // Only a read job carries a value; for the other job types it stays empty.
    if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
        outcome.value = job->textData();
    co_return outcome;
}
} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString serviceName, QObject *parent, std::chrono::milliseconds answerTime)
    : CredentialStore(parent)
    , _serviceName(std::move(serviceName))
    , _answerTime(answerTime)
{
}

void KeychainCredentialStore::fallBackToMemory(const QString &operation, const QString &reason)
{
    if (!_persistent)
        return;
    _persistent = false;
    sinkLog(LogLevel::Error, tag, operation + QStringLiteral("(): Error: protected storage not usable (") + reason
                                      + QStringLiteral("); the sign-in is kept in memory for this run only"));
    Q_EMIT persistenceUnavailable(reason);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    if (auto it = _known.constFind(key); it != _known.constEnd())
        co_return *it;
    if (!_persistent)
        co_return std::nullopt;
    // readSettled fires after a read of any key. Each waiter therefore checks again and keeps
    // waiting until this key's read is over, then answers from `_known`.
    if (_reading.contains(key)) {
        while (_reading.contains(key))
            co_await qCoro(this, &KeychainCredentialStore::readSettled);
        co_return _known.value(key, std::nullopt);
    }

    _reading.insert(key);
    auto *job = new QKeychain::ReadPasswordJob(_serviceName);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, _answerTime);
    _reading.remove(key);
    // A value written or removed meanwhile (while this read was waiting) is newer than the answer.
    if (outcome.error == QKeychain::NoError && !_known.contains(key))
        _known.insert(key, outcome.value);
    else if (outcome.error == QKeychain::EntryNotFound && !_known.contains(key))
        _known.insert(key, std::nullopt);
    else if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fallBackToMemory(QStringLiteral("read"), outcome.errorString);
    // Emitted whatever the outcome, so waiting readers resume. After a failed read they find no
    // entry and answer absent, unless a write or remove happened meanwhile.
    Q_EMIT readSettled();
    co_return _known.value(key, std::nullopt);
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value)
{
    // Remembered first, so reads in this run see the value even if the job fails or times out.
    _known.insert(key, value);
    if (!_persistent)
        co_return;
    auto *job = new QKeychain::WritePasswordJob(_serviceName);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job, _answerTime);
    if (outcome.error != QKeychain::NoError)
        fallBackToMemory(QStringLiteral("write"), outcome.errorString);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    _known.insert(key, std::nullopt);
    if (!_persistent)
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(_serviceName);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, _answerTime);
    // A missing entry is the state remove wants, so only other errors fall back to memory.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fallBackToMemory(QStringLiteral("remove"), outcome.errorString);
}
