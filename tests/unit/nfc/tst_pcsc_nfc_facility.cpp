#include "base/exceptions.h"
#include "base/ndef.h"
#include "di/locator.h"
#include "memory_type2_tag.h"
#include "platform/desktop_platform.h"
#include "platform/log_sink.h"
#include "platform/nfc/pcsc_calls.h"
#include "platform/nfc/pcsc_nfc_facility.h"
#include "stop_process.h"
#include "vpcd_card.h"
#include "wait_task.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <winscard.h>

namespace {
// The virtual readers of the vpcd driver and the ports their cards connect to.
const QByteArray firstReader = QByteArrayLiteral("Virtual PCD 00 00");
const QByteArray secondReader = QByteArrayLiteral("Virtual PCD 00 01");
constexpr quint16 secondReaderPort = VpcdCard::firstReaderPort + 1;
// Only a guard against hanging: each wait ends as soon as what it waits for has happened.
constexpr int patienceMs = 30000;

bool daemonAnswers()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    SCardReleaseContext(context);
    return true;
}

QByteArrayList readers()
{
    QByteArrayList names;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return names;
    char buffer[4096];
    DWORD size = sizeof buffer;
    if (SCardListReaders(context, nullptr, buffer, &size) == SCARD_S_SUCCESS) {
        for (const QByteArray &name : QByteArray(buffer, qsizetype(size)).split('\0')) {
            if (!name.isEmpty())
                names.append(name);
        }
    }
    SCardReleaseContext(context);
    return names;
}

// Waits until pcscd sees a card on the reader, or none: a card taken off must be seen gone before
// it counts as put back.
bool waitForCard(const QByteArray &reader, bool present)
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    SCARD_READERSTATE state{};
    state.szReader = reader.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const QDeadlineTimer deadline(patienceMs);
    bool reached = false;
    while (!reached && !deadline.hasExpired()) {
        if (SCardGetStatusChange(context, 500, &state, 1) == SCARD_S_SUCCESS)
            state.dwCurrentState = state.dwEventState;
        reached = ((state.dwCurrentState & SCARD_STATE_PRESENT) != 0) == present;
    }
    SCardReleaseContext(context);
    return reached;
}

class CapturedLog : public LogSink
{
public:
    CapturedLog() { installLogSink(this); }
    ~CapturedLog() override { removeLogSink(this); }
    void write(LogLevel, const QString &tag, const QString &message) override { lines.append(tag + QStringLiteral(": ") + message); }
    bool contains(const QString &text) const { return !lines.filter(text).isEmpty(); }
    QStringList lines;
};

// A daemon the test plays: it lists one reader, and waits for changes as pcscd does (until the
// wait limit or a cancel) while it serves that reader; once `forgotten`, it answers at once that it
// does not know the reader it still lists, as pcscd can between a reader's removal and its list.
class PlayedDaemon
{
public:
    std::atomic<bool> forgotten = false;

    std::shared_ptr<const PcscCalls> calls()
    {
        PcscCalls calls;
        calls.establishContext = [](SCARDCONTEXT *context) {
            *context = 1;
            return LONG(SCARD_S_SUCCESS);
        };
        calls.releaseContext = [](SCARDCONTEXT) { return LONG(SCARD_S_SUCCESS); };
        calls.listReaders = [](SCARDCONTEXT, char *names, DWORD *size) {
            static const char list[] = "Played Reader 00\0";
            if (names)
                std::memcpy(names, list, sizeof list);
            *size = sizeof list;
            return LONG(SCARD_S_SUCCESS);
        };
        calls.getStatusChange = [this](SCARDCONTEXT, DWORD timeoutMs, SCARD_READERSTATE *, DWORD) {
            if (forgotten)
                return LONG(SCARD_E_UNKNOWN_READER);
            std::unique_lock lock(_mutex);
            const bool cancelled = _wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return _cancelled; });
            _cancelled = false;
            return LONG(cancelled ? SCARD_E_CANCELLED : SCARD_E_TIMEOUT);
        };
        calls.cancel = [this](SCARDCONTEXT) {
            std::lock_guard lock(_mutex);
            _cancelled = true;
            _wake.notify_all();
            return LONG(SCARD_S_SUCCESS);
        };
        return std::make_shared<const PcscCalls>(std::move(calls));
    }

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _cancelled = false;
};

struct SeenCard
{
    bool writable = false;
    int capacity = 0;
    QString error;
};
} // namespace

Q_DECLARE_METATYPE(MemoryType2Tag)

// The facility against a real pcscd with the vpcd driver, and cards emulated in the test. When no
// daemon runs the test starts one (root only). The no-daemon case runs as a test of its own
// (tst_pcsc_nfc_facility_no_daemon): libpcsclite reads its socket's name once per process.
class TestPcscNfcFacility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("PCSCLITE_CSOCK_NAME"))
            return;
        if (!daemonAnswers()) {
            if (::geteuid() != 0)
                QSKIP("no pcscd is running, and starting one needs root");
            QString pcscd = QStandardPaths::findExecutable(QStringLiteral("pcscd"));
            if (pcscd.isEmpty())
                pcscd = QStandardPaths::findExecutable(QStringLiteral("pcscd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
            QVERIFY2(!pcscd.isEmpty(), "pcscd is not installed (scripts/install-deps.sh installs it)");
            _daemon.setProcessChannelMode(QProcess::MergedChannels);
            _daemon.start(pcscd, {QStringLiteral("--foreground")});
            QVERIFY2(_daemon.waitForStarted(), qPrintable(_daemon.errorString()));
            const QDeadlineTimer deadline(patienceMs);
            while (!daemonAnswers() && !deadline.hasExpired() && _daemon.state() == QProcess::Running)
                QTest::qWait(50);
            QVERIFY2(daemonAnswers(), _daemon.readAll().constData());
        }
        const QDeadlineTimer deadline(patienceMs);
        while (!readers().contains(secondReader) && !deadline.hasExpired())
            QTest::qWait(50);
        if (!readers().contains(firstReader) || !readers().contains(secondReader))
            QSKIP("pcscd lists no vpcd readers: install vsmartcard-vpcd and restart pcscd");
    }

    void cleanupTestCase() { stopProcess(_daemon); }

    // Each case starts with empty readers: a card put on a reader before pcscd saw the last one go
    // would meet a driver still talking to the old one.
    void init()
    {
        if (qEnvironmentVariableIsSet("PCSCLITE_CSOCK_NAME") || !daemonAnswers())
            return;
        QVERIFY(waitForCard(firstReader, false));
        QVERIFY(waitForCard(secondReader, false));
    }

    // The writer's path end to end: available, a session gets the card on the reader, the message
    // lands on the card byte for byte, and the handler ends the session as the card writer does.
    void writesClientCard()
    {
        skipWithoutDaemon();
        VpcdCard card(MemoryType2Tag::ntag215());
        QVERIFY(card.insert());
        QVERIFY(waitForCard(firstReader, true));

        PcscNfcFacility facility;
        QVERIFY(waitTask(facility.isAvailable()));

        QList<SeenCard> seen;
        const QByteArray message = ndefTextMessage(QStringLiteral("quorvel;A-17;0;0"));
        NfcFacility::SessionId session = 0;
        NfcFacility::TagHandler handler = [&](NfcTag &tag) -> QCoro::Task<void> {
            SeenCard card{tag.isNdefWritable(), tag.ndefCapacity(), {}};
            try {
                QByteArray bytes = message;
                co_await tag.writeNdef(std::move(bytes));
            } catch (const NfcException &e) {
                card.error = e.message();
            }
            seen.append(card);
            facility.stopSession(session);
        };
        session = facility.startSession(std::move(handler));
        QVERIFY(facility.isSessionOpen());
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, patienceMs);

        QCOMPARE(seen.first().error, QString());
        QVERIFY(seen.first().writable);
        QCOMPARE(seen.first().capacity, 491);
        QVERIFY(!facility.isSessionOpen());
        const MemoryType2Tag written = card.snapshot();
        QCOMPARE(written.memory.mid(16, 27),
                 QByteArray::fromHex("0317D101135402656E") + QByteArrayLiteral("quorvel;A-17;0;0") + QByteArray::fromHex("FE00"));
        QCOMPARE(written.page(3), QByteArray::fromHex("E1103E00"));
    }

    // A card that stays on its reader is handed over once; one taken off and put back, again.
    void handsEachCardOverOnce()
    {
        skipWithoutDaemon();
        VpcdCard first(MemoryType2Tag::ntag215());
        VpcdCard second(MemoryType2Tag::ntag213());
        QVERIFY(first.insert());

        PcscNfcFacility facility;
        QList<int> capacities;
        NfcFacility::TagHandler handler = [&](NfcTag &tag) -> QCoro::Task<void> {
            capacities.append(tag.ndefCapacity());
            co_return;
        };
        const NfcFacility::SessionId session = facility.startSession(std::move(handler));
        QTRY_COMPARE_WITH_TIMEOUT(capacities.size(), 1, patienceMs);

        // The second reader's card wakes the session up: the first card, still there, stays handled.
        QVERIFY(second.insert(secondReaderPort));
        QTRY_COMPARE_WITH_TIMEOUT(capacities.size(), 2, patienceMs);
        QCOMPARE(capacities, (QList<int>{491, 141}));

        first.remove();
        QVERIFY(waitForCard(firstReader, false));
        QVERIFY(first.insert());
        QTRY_COMPARE_WITH_TIMEOUT(capacities.size(), 3, patienceMs);
        QCOMPARE(capacities, (QList<int>{491, 141, 491}));
        facility.stopSession(session);
    }

    // A card the station cannot write reaches the handler as not writable with the reason, and
    // the log says why.
    void reportsCardItCannotWrite_data()
    {
        QTest::addColumn<MemoryType2Tag>("card");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("logged");
        QTest::newRow("MIFARE Classic") << MemoryType2Tag::mifareClassic1k() << int(NfcCardProblem::NotSupported)
                                        << "Type2Tag: inspect(): MIFARE Classic";
        MemoryType2Tag ev1 = MemoryType2Tag::ultralightEv1(48);
        ev1.protectFrom(8);
        QTest::newRow("Ultralight EV1 with a password") << ev1 << int(NfcCardProblem::PasswordProtected)
                                                        << "not writable: password protected from page 8 on";
    }
    void reportsCardItCannotWrite()
    {
        QFETCH(MemoryType2Tag, card);
        QFETCH(int, problem);
        QFETCH(QString, logged);
        skipWithoutDaemon();
        CapturedLog log;
        VpcdCard emulated(card);
        QVERIFY(emulated.insert());

        PcscNfcFacility facility;
        QList<SeenCard> seen;
        QList<NfcCardProblem> problems;
        NfcFacility::TagHandler handler = [&](NfcTag &tag) -> QCoro::Task<void> {
            seen.append({tag.isNdefWritable(), tag.ndefCapacity(), {}});
            problems.append(tag.problem());
            co_return;
        };
        const NfcFacility::SessionId session = facility.startSession(std::move(handler));
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, patienceMs);
        QVERIFY(!seen.first().writable);
        QCOMPARE(seen.first().capacity, 0);
        QCOMPARE(problems.first(), NfcCardProblem(problem));
        QVERIFY2(log.contains(logged), qPrintable(log.lines.join(QLatin1Char('\n'))));
        facility.stopSession(session);
    }

    // The daemon stopping under an open session ends it, with a log line; nothing hangs or crashes.
    void daemonGoingAwayEndsSession()
    {
        skipWithoutDaemon();
        if (_daemon.state() != QProcess::Running)
            QSKIP("the running pcscd is not the test's own: it is not stopped");
        CapturedLog log;
        PcscNfcFacility facility;
        NfcFacility::SessionId ended = 0;
        int availabilityChanges = 0;
        connect(&facility, &PcscNfcFacility::sessionEnded, this, [&](NfcFacility::SessionId session) { ended = session; });
        connect(&facility, &PcscNfcFacility::availabilityChanged, this, [&] { ++availabilityChanges; });
        NfcFacility::TagHandler handler = [](NfcTag &) -> QCoro::Task<void> { co_return; };
        const NfcFacility::SessionId session = facility.startSession(std::move(handler));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("session(): readers: ")), patienceMs);

        stopProcess(_daemon);
        QTRY_COMPARE_WITH_TIMEOUT(ended, session, patienceMs);
        QVERIFY(!facility.isSessionOpen());
        QVERIFY(availabilityChanges > 0);
        QVERIFY2(log.contains(QStringLiteral("session(): the PC/SC service (pcscd) went away")), qPrintable(log.lines.join(QLatin1Char('\n'))));
        QVERIFY(!waitTask(facility.isAvailable()));
    }

    // A reader the daemon still lists but no longer knows is waited for like any change, not asked
    // about again and again: over a stretch far shorter than one wait the session asks once or
    // twice, where asking at once would ask thousands of times.
    void forgottenReaderIsWaitedFor()
    {
        PlayedDaemon daemon;
        daemon.forgotten = true;
        PcscNfcFacility facility(daemon.calls());
        NfcFacility::TagHandler handler = [](NfcTag &) -> QCoro::Task<void> { co_return; };
        const NfcFacility::SessionId session = facility.startSession(std::move(handler));
        QTRY_VERIFY_WITH_TIMEOUT(facility.statusWaits() >= 1, patienceMs);
        QTest::qWait(300);
        QVERIFY2(facility.statusWaits() <= 2, qPrintable(QString::number(facility.statusWaits())));
        QVERIFY(facility.isSessionOpen());
        // The stop ends the wait: the facility's end joins the worker.
        facility.stopSession(session);
        QVERIFY(!facility.isSessionOpen());
    }

    // A stop names its session: the stop of a session already replaced leaves the new one open.
    void stopEndsOnlyItsOwnSession()
    {
        PlayedDaemon daemon;
        PcscNfcFacility facility(daemon.calls());
        NfcFacility::TagHandler handler = [](NfcTag &) -> QCoro::Task<void> { co_return; };
        const NfcFacility::SessionId first = facility.startSession(handler);
        const NfcFacility::SessionId second = facility.startSession(handler);
        QVERIFY(first != second);
        facility.stopSession(first, QStringLiteral("Error while writing to badge"));
        QVERIFY(facility.isSessionOpen());
        facility.stopSession(second);
        QVERIFY(!facility.isSessionOpen());
    }

    // Run with PCSCLITE_CSOCK_NAME pointing where no daemon listens.
    void noDaemonMeansNotAvailable()
    {
        if (!qEnvironmentVariableIsSet("PCSCLITE_CSOCK_NAME"))
            QSKIP("runs as tst_pcsc_nfc_facility_no_daemon, with PCSCLITE_CSOCK_NAME pointing nowhere");
        CapturedLog log;
        PcscNfcFacility facility;
        QVERIFY(!waitTask(facility.isAvailable()));
        QVERIFY2(log.contains(QStringLiteral("isAvailable(): no: the PC/SC service (pcscd) does not answer")),
                 qPrintable(log.lines.join(QLatin1Char('\n'))));

        int handled = 0;
        NfcFacility::SessionId ended = 0;
        connect(&facility, &PcscNfcFacility::sessionEnded, this, [&](NfcFacility::SessionId session) { ended = session; });
        NfcFacility::TagHandler handler = [&](NfcTag &) -> QCoro::Task<void> {
            ++handled;
            co_return;
        };
        const NfcFacility::SessionId session = facility.startSession(std::move(handler));
        QTRY_COMPARE_WITH_TIMEOUT(ended, session, patienceMs);
        QVERIFY(!facility.isSessionOpen());
        QVERIFY(log.contains(QStringLiteral("session(): the PC/SC service (pcscd) does not answer")));
        facility.stopSession(session);
        QCOMPARE(handled, 0);
    }

    // The card writer looks the facility up in the registry: the desktop must provide this one.
    void desktopRegistersThePcscFacility()
    {
        Locator::instance().reset();
        setupDesktopPlatform();
        QVERIFY(dynamic_cast<PcscNfcFacility *>(&getIt<NfcFacility>()));
        Locator::instance().reset();
    }

private:
    void skipWithoutDaemon()
    {
        if (qEnvironmentVariableIsSet("PCSCLITE_CSOCK_NAME"))
            QSKIP("PCSCLITE_CSOCK_NAME points elsewhere: the no-daemon run");
    }

    QProcess _daemon;
};

QTEST_GUILESS_MAIN(TestPcscNfcFacility)
#include "tst_pcsc_nfc_facility.moc"
