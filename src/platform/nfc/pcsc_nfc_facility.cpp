/*
 * Watches PC/SC readers on one worker thread per session and hands each newly presented card,
 * inspected as a Type 2 tag, to the session's handler on the user-interface thread. The
 * user-interface thread and the worker share a Session. The worker loops on status waits over the
 * known readers plus a notification entry, and relists the readers when they change. For each card
 * it connects and inspects, then blocks in handOver, carrying out writes the handler queues
 * through submitWrite until the handler finishes or the session stops. Stopping sets a flag under
 * the mutex, cancels the daemon wait and wakes the worker. Finished workers are joined on the next
 * startSession or in the destructor.
 */
#include "pcsc_nfc_facility.h"

#include "base/exceptions.h"
#include "platform/nfc/card_channel.h"
#include "platform/nfc/pcsc_calls.h"
#include "platform/nfc/type2_tag.h"

#include <QByteArrayList>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <qcoro/qcorofuture.h>
#include <winscard.h>

namespace {
// This reader name always goes last in every status wait; its CHANGED bit is read as a change in
// the reader list.
const char pnpNotification[] = "\\\\?PnP?\\Notification";
// One wait for reader changes lasts at most this long. SCardCancel ends it at once when the
// session stops; the limit only catches a stop that comes just before the wait begins.
constexpr DWORD waitLimitMs = 1000;

// Returns the daemon's text for the code, followed by the code as eight lowercase hex digits; a
// value of 31 gives "(0x0000001f)".
QString pcscError(LONG rv)
{
    return QString::fromLatin1(pcsc_stringify_error(rv)) + QStringLiteral(" (0x%1)").arg(quint32(rv), 8, 16, QLatin1Char('0'));
}

// After any of these codes the context is treated as unusable, and the session ends instead of
// waiting again.
bool serviceGone(LONG rv)
{
    return rv == SCARD_E_NO_SERVICE || rv == SCARD_E_SERVICE_STOPPED || rv == SCARD_F_COMM_ERROR || rv == SCARD_E_INVALID_HANDLE;
}

// The readers the daemon knows; none is no failure.
LONG listReaders(const PcscCalls &calls, SCARDCONTEXT context, QByteArrayList &names)
{
    // Two calls: the first, with a null buffer, asks only for the size, and the second fills a
    // buffer of that size. NO_READERS_AVAILABLE on either call gives an empty list and success.
    names.clear();
    DWORD size = 0;
    LONG rv = calls.listReaders(context, nullptr, &size);
    if (rv == SCARD_E_NO_READERS_AVAILABLE)
        return SCARD_S_SUCCESS;
    if (rv != SCARD_S_SUCCESS)
        return rv;
    QByteArray buffer(qsizetype(size), '\0');
    rv = calls.listReaders(context, buffer.data(), &size);
    if (rv == SCARD_E_NO_READERS_AVAILABLE)
        return SCARD_S_SUCCESS;
    if (rv != SCARD_S_SUCCESS)
        return rv;
    // Names separated by NUL bytes, the list ended by an empty one.
    for (const QByteArray &name : buffer.left(qsizetype(size)).split('\0')) {
        // The separators and the closing NUL produce empty pieces, which are skipped.
        if (!name.isEmpty())
            names.append(name);
    }
    return SCARD_S_SUCCESS;
}

QString joined(const QByteArrayList &names)
{
    QStringList texts;
    for (const QByteArray &name : names)
        texts.append(QString::fromUtf8(name));
    return texts.join(QStringLiteral(", "));
}

// The log sink belongs to the user-interface thread: the worker's lines travel there.
void postLog(PcscNfcFacility *facility, LogLevel level, const QString &tag, const QString &message)
{
    // The queued call runs on the facility's thread; level, tag and message are captured by value,
    // so they outlive the caller.
    QMetaObject::invokeMethod(facility, [level, tag, message] { sinkLog(level, tag, message); }, Qt::QueuedConnection);
}

// A card connected through pcscd.
class PcscCardChannel : public CardChannel
{
public:
    // Takes the handle and protocol that SCardConnect negotiated. The handle is disconnected by
    // handleCard after this channel is gone, not here.
    PcscCardChannel(SCARDHANDLE card, DWORD protocol)
        : _card(card)
        , _protocol(protocol)
    {
        readAtr();
    }

    QByteArray atr() const override { return _atr; }

    CardResponse transmit(const QByteArray &apdu) override
    {
        // The protocol-control block must match the connected protocol; anything other than T1 is
        // sent as T0.
        const SCARD_IO_REQUEST *pci = _protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
        unsigned char buffer[MAX_BUFFER_SIZE];
        DWORD length = sizeof buffer;
        const LONG rv = SCardTransmit(_card, pci, reinterpret_cast<const unsigned char *>(apdu.constData()), DWORD(apdu.size()), nullptr,
                                      buffer, &length);
        if (rv != SCARD_S_SUCCESS)
            throw NfcException(QStringLiteral("the card did not answer: ") + pcscError(rv));
        // The last two bytes are the status word, high byte first. An answer of n bytes ending in
        // 90 00 gives status 0x9000 and n-2 data bytes.
        if (length < 2)
            throw NfcException(QStringLiteral("the reader answered without a status word"));
        return {QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(length - 2)), quint16(buffer[length - 2] << 8 | buffer[length - 1])};
    }

    void reactivate() override
    {
        DWORD protocol = 0;
        // Reconnecting with a card reset activates the tag anew, and the protocol the reader
        // negotiates this time replaces the old one.
        const LONG rv = SCardReconnect(_card, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, SCARD_RESET_CARD, &protocol);
        if (rv != SCARD_S_SUCCESS)
            throw NfcException(QStringLiteral("the card could not be activated again: ") + pcscError(rv));
        _protocol = protocol;
        // The answer to reset can differ after the reset, so it is read again.
        readAtr();
    }

private:
    // When SCardStatus fails, _atr keeps its previous value, which is empty on the first read. The
    // reader name, state and protocol outputs are ignored.
    void readAtr()
    {
        char reader[MAX_READERNAME];
        DWORD readerLength = sizeof reader;
        DWORD state = 0;
        DWORD protocol = 0;
        unsigned char atr[MAX_ATR_SIZE];
        DWORD atrLength = sizeof atr;
        if (SCardStatus(_card, reader, &readerLength, &state, &protocol, atr, &atrLength) == SCARD_S_SUCCESS)
            _atr = QByteArray(reinterpret_cast<const char *>(atr), qsizetype(atrLength));
    }

    SCARDHANDLE _card;
    DWORD _protocol;
    QByteArray _atr;
};

// An empty error when the message was written and read back, else what went wrong.
struct WriteResult
{
    QString error;
    NfcCardProblem problem = NfcCardProblem::None;
};

// One write asked for by the handler. The promise is shared, so the worker can fulfil it while the
// handler's future waits on it.
struct WriteJob
{
    QByteArray message;
    std::shared_ptr<QPromise<WriteResult>> done;
};

// Returns a future that is already finished with the given result; it is used for writes refused
// without queuing.
QFuture<WriteResult> answered(const WriteResult &result)
{
    QPromise<WriteResult> promise;
    promise.start();
    promise.addResult(result);
    promise.finish();
    return promise.future();
}

// The same result answers every write that is refused because the session is stopping or no card
// is open, and every write left queued when the session stops.
const WriteResult stoppedBeforeWrite{QStringLiteral("the NFC session was stopped before the card was written"), NfcCardProblem::Lost};

struct Probe
{
    bool available = false;
    QString text;
};

// Opens a context only to list the readers, then releases it. The probe counts as available only
// when the daemon answers and lists at least one reader.
Probe probe(const PcscCalls &calls)
{
    SCARDCONTEXT context = 0;
    LONG rv = calls.establishContext(&context);
    if (rv != SCARD_S_SUCCESS)
        return {false, QStringLiteral("no: the PC/SC service (pcscd) does not answer: ") + pcscError(rv)};
    QByteArrayList names;
    rv = listReaders(calls, context, names);
    // The context is released before the listing result is checked, so it is freed on both
    // outcomes.
    calls.releaseContext(context);
    if (rv != SCARD_S_SUCCESS)
        return {false, QStringLiteral("no: pcscd did not list its readers: ") + pcscError(rv)};
    if (names.isEmpty())
        return {false, QStringLiteral("no: no card reader connected")};
    return {true, QStringLiteral("yes, readers: ") + joined(names)};
}
} // namespace

// What the user-interface thread and a session's worker share.
struct PcscNfcFacility::Session
{
    // Matches the id that startSession returned; stopSession compares against it.
    SessionId id = 0;
    TagHandler handler;
    std::shared_ptr<const PcscCalls> calls;
    // Rounds of waiting for reader changes so far; tests count them.
    std::atomic<int> statusWaits = 0;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // The worker sets this as its last shared step; joinFinishedWorkers joins only workers whose
    // session has it set.
    bool finished = false;
    // True only while stop() may cancel the worker's context. It is set from stopping under the
    // same lock, so a stop that comes first leaves it false.
    bool hasContext = false;
    SCARDCONTEXT context = 0;
    // The card handed to the handler, while the handler has it.
    bool cardOpen = false;
    bool handlerDone = false;
    std::deque<WriteJob> jobs;

    // Can be called from either thread, any number of times. The cancel is made under the mutex
    // and only while hasContext holds, and the worker clears hasContext before releasing the
    // context.
    void stop()
    {
        std::lock_guard lock(mutex);
        stopping = true;
        if (hasContext)
            calls->cancel(context);
        wake.notify_all();
    }

    bool isStopping()
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Runs on the user-interface thread. The write is refused at once when no card is open or the
    // session is stopping; otherwise it is queued for handOver, which fulfils the promise.
    QFuture<WriteResult> submitWrite(const QByteArray &message)
    {
        std::lock_guard lock(mutex);
        if (stopping || !cardOpen)
            return answered(stoppedBeforeWrite);
        auto done = std::make_shared<QPromise<WriteResult>>();
        done->start();
        jobs.push_back({message, done});
        wake.notify_all();
        return done->future();
    }

    // Lets handOver leave its loop once the writes still queued are done.
    void handlerFinished()
    {
        std::lock_guard lock(mutex);
        handlerDone = true;
        wake.notify_all();
    }
};

namespace {
using Session = PcscNfcFacility::Session;

// The card as the handler sees it: what the inspection found, and writes that run on the worker.
class PcscNfcTag : public NfcTag
{
public:
    PcscNfcTag(std::shared_ptr<Session> session, bool writable, NfcCardProblem problem, int capacity)
        : _session(std::move(session))
        , _writable(writable)
        , _problem(problem)
        , _capacity(capacity)
    {
    }

    bool isNdefWritable() const override { return _writable; }
    NfcCardProblem problem() const override { return _problem; }
    int ndefCapacity() const override { return _capacity; }

    // Awaits the worker's answer without blocking the user-interface thread. A non-empty error
    // becomes an NfcCardError carrying the reported problem.
    QCoro::Task<void> writeNdef(QByteArray message) override
    {
        QFuture<WriteResult> done = _session->submitWrite(message);
        const WriteResult result = co_await done;
        if (!result.error.isEmpty())
            throw NfcCardError(result.problem, result.error);
    }

private:
    std::shared_ptr<Session> _session;
    bool _writable;
    NfcCardProblem _problem;
    int _capacity;
};

// Runs on the user-interface thread; nobody awaits it, so it keeps its own failures.
QCoro::Task<void> runHandler(std::shared_ptr<Session> session, std::shared_ptr<PcscNfcTag> tag)
{
    try {
        co_await session->handler(*tag);
    } catch (const std::exception &e) {
        sinkLog(LogLevel::Error, PcscNfcFacility::tag, QStringLiteral("session(): the card handler failed: ") + exceptionText(e));
    } catch (...) {
        sinkLog(LogLevel::Error, PcscNfcFacility::tag, QStringLiteral("session(): the card handler failed"));
    }
    // Reached on success and after every caught failure; without it, handOver would wait until the
    // session stops.
    session->handlerFinished();
}

// Hands an inspected card to the handler and carries out its writes until the handler is done
// or the session stops.
void handOver(PcscNfcFacility *facility, const std::shared_ptr<Session> &session, Type2Tag &tag, const QString &where)
{
    {
        // cardOpen is set before the handler is scheduled, so the handler's first submitWrite is
        // accepted. A session that is already stopping gets no handover.
        std::lock_guard lock(session->mutex);
        if (session->stopping)
            return;
        session->cardOpen = true;
        session->handlerDone = false;
    }
    // Only plain values are copied into the queued lambda. The Type2Tag itself stays on this
    // worker's stack and is used only in the write loop below.
    const bool writable = tag.isNdefWritable();
    const NfcCardProblem problem = tag.problem();
    const int capacity = tag.ndefCapacity();
    const QString description = tag.description();
    QMetaObject::invokeMethod(
        facility,
        [session, writable, problem, capacity, description, where] {
            // A stop can arrive between scheduling and running. handlerFinished is still called so
            // the session's state stays consistent, although stopping alone already ends the
            // worker's wait.
            if (session->isStopping()) {
                session->handlerFinished();
                return;
            }
            sinkLog(LogLevel::Info, PcscNfcFacility::tag, QStringLiteral("session(): %1 on %2: handed to the session").arg(description, where));
            runHandler(session, std::make_shared<PcscNfcTag>(session, writable, problem, capacity));
        },
        Qt::QueuedConnection);

    std::unique_lock lock(session->mutex);
    for (;;) {
        // The wait ends on a stop, on the handler's end or on a queued write. Writes queued before
        // the handler finished are still carried out; only a stop abandons them.
        session->wake.wait(lock, [&] { return session->stopping || session->handlerDone || !session->jobs.empty(); });
        if (session->stopping || (session->handlerDone && session->jobs.empty()))
            break;
        WriteJob job = std::move(session->jobs.front());
        session->jobs.pop_front();
        // The mutex is released during the card I/O, so submitWrite and stop are not held up by a
        // slow write.
        lock.unlock();
        WriteResult result;
        bool failed = false;
        try {
            tag.writeNdef(job.message);
        } catch (const NfcCardError &e) {
            failed = true;
            result = {e.message(), e.problem()};
        } catch (const QuorvelError &e) {
            failed = true;
            result = {e.message(), NfcCardProblem::Lost};
        } catch (const std::exception &e) {
            failed = true;
            result = {QString::fromLocal8Bit(e.what()), NfcCardProblem::Lost};
        }
        // An exception with an empty message still gives a non-empty error, because writeNdef
        // reads an empty error as success.
        if (failed && result.error.isEmpty())
            result.error = QStringLiteral("the card could not be written");
        job.done->addResult(result);
        job.done->finish();
        lock.lock();
    }
    // The loop always breaks with the lock held, so this is cleared under the mutex and later
    // submitWrite calls are refused at once.
    session->cardOpen = false;
    for (WriteJob &job : session->jobs) {
        job.done->addResult(stoppedBeforeWrite);
        job.done->finish();
    }
    session->jobs.clear();
}

// Connects to the card on one reader, inspects it and hands it over only when the inspection
// succeeds; failures are logged and the card is skipped. The channel and tag are scoped so they
// are destroyed before the card is disconnected.
void handleCard(PcscNfcFacility *facility, const std::shared_ptr<Session> &session, SCARDCONTEXT context, const QByteArray &reader)
{
    const QString where = QString::fromUtf8(reader);
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const LONG rv = SCardConnect(context, reader.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
    if (rv != SCARD_S_SUCCESS) {
        postLog(facility, LogLevel::Error, PcscNfcFacility::tag, QStringLiteral("session(): a card on %1 could not be connected: %2").arg(where, pcscError(rv)));
        return;
    }
    {
        PcscCardChannel channel(card, protocol);
        Type2Tag tag(channel, [facility](LogLevel level, const QString &message) { postLog(facility, level, Type2Tag::logTag, message); });
        bool inspected = false;
        try {
            tag.inspect();
            inspected = true;
        } catch (const QuorvelError &e) {
            postLog(facility, LogLevel::Error, PcscNfcFacility::tag,
                    QStringLiteral("session(): a card on %1 could not be read (%2); not handed over").arg(where, e.message()));
        }
        if (inspected)
            handOver(facility, session, tag, where);
    }
    // SCARD_LEAVE_CARD disconnects without resetting or powering down the card.
    SCardDisconnect(card, SCARD_LEAVE_CARD);
}

// Per-reader state carried from one wait to the next. state is fed back as dwCurrentState, so the
// next wait returns only when something differs from what was already seen.
struct ReaderWatch
{
    QByteArray name;
    DWORD state = SCARD_STATE_UNAWARE;
    // The card now on the reader was dealt with; its card event count then (pcsc-lite keeps it in
    // the upper half of the state), so a card taken off and put back between two waits counts anew.
    bool cardSeen = false;
    // For example, a card is handled while the count is 3, so seenEvents becomes 3. If the card is
    // swapped before the next wait, the count becomes, say, 5, and the card is handled again even
    // though PRESENT never dropped.
    DWORD seenEvents = 0;
};

// Updates the reader list and says whether it changed.
bool relist(PcscNfcFacility *facility, const PcscCalls &calls, SCARDCONTEXT context, std::vector<ReaderWatch> &readers)
{
    // Returns false both when listing fails and when the list is unchanged.
    QByteArrayList names;
    const LONG rv = listReaders(calls, context, names);
    if (rv != SCARD_S_SUCCESS) {
        postLog(facility, LogLevel::Error, PcscNfcFacility::tag, QStringLiteral("session(): listing the readers failed: ") + pcscError(rv));
        return false;
    }
    QByteArrayList before;
    for (const ReaderWatch &reader : readers)
        before.append(reader.name);
    // The comparison is ordered, so the same names in another order count as a change.
    if (before == names)
        return false;
    std::vector<ReaderWatch> next;
    for (const QByteArray &name : names) {
        auto known = std::find_if(readers.begin(), readers.end(), [&](const ReaderWatch &reader) { return reader.name == name; });
        // Readers that stay keep their watch state, so a card already handled is not handled
        // again; new readers start as UNAWARE.
        next.push_back(known != readers.end() ? *known : ReaderWatch{name});
    }
    readers = std::move(next);
    postLog(facility, LogLevel::Info, PcscNfcFacility::tag,
            names.isEmpty() ? QStringLiteral("session(): no card reader connected; waiting for one")
                            : QStringLiteral("session(): readers: ") + joined(names));
    return true;
}

void runSession(PcscNfcFacility *facility, std::shared_ptr<Session> session)
{
    const PcscCalls &calls = *session->calls;
    // Both signals are queued to the facility's thread because they are raised from the worker.
    const auto availabilityChanged = [facility] { QMetaObject::invokeMethod(facility, &PcscNfcFacility::availabilityChanged, Qt::QueuedConnection); };
    const auto sessionEnded = [facility, id = session->id] {
        QMetaObject::invokeMethod(facility, [facility, id] { Q_EMIT facility->sessionEnded(id); }, Qt::QueuedConnection);
    };
    SCARDCONTEXT context = 0;
    LONG rv = calls.establishContext(&context);
    // Without a context the session ends at once. finished is still set so that the thread is
    // joined.
    if (rv != SCARD_S_SUCCESS) {
        postLog(facility, LogLevel::Error, PcscNfcFacility::tag,
                QStringLiteral("session(): the PC/SC service (pcscd) does not answer: %1; session ended").arg(pcscError(rv)));
        {
            std::lock_guard lock(session->mutex);
            session->finished = true;
        }
        sessionEnded();
        return;
    }
    {
        std::lock_guard lock(session->mutex);
        session->context = context;
        // A stop that came earlier has skipped its cancel; hasContext then stays false, and the
        // loop condition ends the session.
        session->hasContext = !session->stopping;
    }

    std::vector<ReaderWatch> readers;
    // An empty first list compares equal to the empty starting list, so relist returns false
    // without logging; this line covers that case, and a listing failure as well.
    if (!relist(facility, calls, context, readers))
        postLog(facility, LogLevel::Info, PcscNfcFacility::tag, QStringLiteral("session(): no card reader connected; waiting for one"));
    // Fed back each round like the readers' states. UNAWARE makes the first wait report the
    // current state at once.
    DWORD pnpState = SCARD_STATE_UNAWARE;
    bool endedByItself = false;

    while (!session->isStopping()) {
        // One entry per known reader, with the notification entry last. The szReader pointers
        // borrow from readers, which does not change until the wait returns.
        std::vector<SCARD_READERSTATE> states(readers.size() + 1);
        for (size_t i = 0; i < readers.size(); ++i) {
            states[i].szReader = readers[i].name.constData();
            states[i].dwCurrentState = readers[i].state;
        }
        states.back().szReader = pnpNotification;
        states.back().dwCurrentState = pnpState;

        ++session->statusWaits;
        rv = calls.getStatusChange(context, waitLimitMs, states.data(), DWORD(states.size()));
        // A stop cancels the wait, so the flag is checked before the return code is interpreted.
        if (session->isStopping())
            break;
        // A time-out, or a cancel from elsewhere, just starts another round.
        if (rv == SCARD_E_TIMEOUT || rv == SCARD_E_CANCELLED)
            continue;
        if (serviceGone(rv)) {
            postLog(facility, LogLevel::Error, PcscNfcFacility::tag,
                    QStringLiteral("session(): the PC/SC service (pcscd) went away: %1; session ended").arg(pcscError(rv)));
            endedByItself = true;
            break;
        }
        if (rv == SCARD_E_UNKNOWN_READER || rv == SCARD_E_READER_UNAVAILABLE) {
            if (relist(facility, calls, context, readers)) {
                availabilityChanged();
                continue;
            }
            // The daemon still names a reader it no longer serves (or the notification reader is
            // unknown to it): asking again at once would answer the same, as fast as it can. Wait
            // as long as one wait for changes would; a stop ends this at once.
            std::unique_lock lock(session->mutex);
            session->wake.wait_for(lock, std::chrono::milliseconds(waitLimitMs), [&] { return session->stopping; });
            continue;
        }
        if (rv != SCARD_S_SUCCESS) {
            postLog(facility, LogLevel::Error, PcscNfcFacility::tag,
                    QStringLiteral("session(): waiting for cards failed: %1; session ended").arg(pcscError(rv)));
            endedByItself = true;
            break;
        }

        // Readers reported below as unknown, unavailable or ignored also set this.
        bool readersChanged = (states.back().dwEventState & SCARD_STATE_CHANGED) != 0;
        pnpState = states.back().dwEventState;
        // The stopping check lets a stop end the round between cards, since handleCard can stay
        // blocked in handOver for a long time.
        for (size_t i = 0; i < readers.size() && !session->isStopping(); ++i) {
            ReaderWatch &reader = readers[i];
            const DWORD event = states[i].dwEventState;
            reader.state = event;
            if (event & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE)) {
                readersChanged = true;
                continue;
            }
            if (!(event & SCARD_STATE_PRESENT)) {
                reader.cardSeen = false;
                continue;
            }
            // The upper 16 bits of the event state hold the card event count; 0x00030022 gives 3.
            const DWORD events = event >> 16;
            // The same presentation as the one last handled is skipped, so each card is handled
            // once.
            if (reader.cardSeen && reader.seenEvents == events)
                continue;
            reader.cardSeen = true;
            reader.seenEvents = events;
            // A mute card is marked as seen first, so it is reported once rather than every round.
            if (event & SCARD_STATE_MUTE) {
                postLog(facility, LogLevel::Error, PcscNfcFacility::tag,
                        QStringLiteral("session(): the card on %1 does not answer; not handed over").arg(QString::fromUtf8(reader.name)));
                continue;
            }
            handleCard(facility, session, context, reader.name);
        }
        // The readers are relisted only when a change was seen, not in every round.
        if (readersChanged && relist(facility, calls, context, readers))
            availabilityChanged();
    }

    {
        // Cleared under the mutex before the release, so a concurrent stop() cannot cancel a
        // released context.
        std::lock_guard lock(session->mutex);
        session->hasContext = false;
    }
    calls.releaseContext(context);
    {
        std::lock_guard lock(session->mutex);
        session->finished = true;
    }
    // The signals go out only when the daemon ended the session; a stop through the facility
    // raises neither.
    if (endedByItself) {
        availabilityChanged();
        sessionEnded();
    }
}
} // namespace

PcscNfcFacility::PcscNfcFacility(QObject *parent)
    : PcscNfcFacility(std::make_shared<const PcscCalls>(PcscCalls::daemon()), parent)
{
}

PcscNfcFacility::PcscNfcFacility(std::shared_ptr<const PcscCalls> calls, QObject *parent)
    : NfcFacility(parent)
    , _calls(std::move(calls))
{
}

// Stops every worker, including the open session's, and joins all of their threads before the
// facility goes away.
PcscNfcFacility::~PcscNfcFacility()
{
    if (_session)
        _session->stop();
    for (Worker &worker : _workers) {
        worker.session->stop();
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

// The probe runs on the global thread pool, and this coroutine resumes when the promise's future
// is ready. The calls are captured as a shared pointer, so the pool task keeps them alive.
QCoro::Task<bool> PcscNfcFacility::isAvailable()
{
    // Asked off this thread: a daemon that hangs must not hold up the user interface.
    auto answer = std::make_shared<QPromise<Probe>>();
    answer->start();
    QFuture<Probe> future = answer->future();
    QThreadPool::globalInstance()->start([answer, calls = _calls] {
        answer->addResult(probe(*calls));
        answer->finish();
    });
    const Probe result = co_await future;
    sinkLog(LogLevel::Info, tag, QStringLiteral("isAvailable(): ") + result.text);
    co_return result.available;
}

NfcFacility::SessionId PcscNfcFacility::startSession(TagHandler handler)
{
    // Only one session is open at a time: the old one is stopped, and its worker is joined later,
    // once it has finished.
    if (_session) {
        _log.info(QStringLiteral("startSession(): replacing the open session"));
        _session->stop();
    }
    // Only workers whose session is already finished are joined, so this does not block on a
    // worker still inside a daemon call.
    joinFinishedWorkers();
    _session = std::make_shared<Session>();
    _session->id = ++_lastSessionId;
    _session->handler = std::move(handler);
    _session->calls = _calls;
    _log.info(QStringLiteral("startSession(): waiting for cards"));
    // The thread holds its own reference to the session, which keeps the session alive after
    // _session is reset or replaced.
    _workers.push_back({_session, std::thread(runSession, this, _session)});
    return _session->id;
}

void PcscNfcFacility::stopSession(SessionId session, const QString &errorMessage)
{
    if (!errorMessage.isEmpty())
        _log.error(QStringLiteral("stopSession(): ") + errorMessage);
    // A stale or repeated id is ignored, so stopping an old session never stops the one that
    // replaced it.
    if (!_session || _session->id != session) {
        _log.info(QStringLiteral("stopSession(): that session is no longer open"));
        return;
    }
    _session->stop();
    // The worker runs on until it sees stopping; it stays in _workers and is joined later.
    _session.reset();
    _log.info(QStringLiteral("stopSession(): session stopped"));
}

int PcscNfcFacility::statusWaits() const
{
    // Zero when no session is open; only the current session's rounds are counted.
    return _session ? _session->statusWaits.load() : 0;
}

bool PcscNfcFacility::isSessionOpen() const
{
    if (!_session)
        return false;
    std::lock_guard lock(_session->mutex);
    // Open means the session was neither asked to stop nor ended by its worker, for example after
    // the daemon went away.
    return !_session->stopping && !_session->finished;
}

void PcscNfcFacility::joinFinishedWorkers()
{
    // Runs on the user-interface thread; erase returns the next iterator, so the walk continues
    // past the removed worker.
    for (auto it = _workers.begin(); it != _workers.end();) {
        bool finished = false;
        {
            std::lock_guard lock(it->session->mutex);
            finished = it->session->finished;
        }
        if (finished) {
            it->thread.join();
            it = _workers.erase(it);
        } else {
            ++it;
        }
    }
}
