/*
 * Tests NfcService against a scriptable fake NFC facility taken from the service locator: opening
 * write sessions, presenting cards to their handlers, and stopping or losing sessions. Each test
 * builds a Station, which sets up the locator and logging and records every sessionFinished signal
 * as a session id and outcome pair. A test opens a session with writeToNfcTag(), then has the fake
 * present a card or end the session. It checks the recorded outcomes, the bytes the fake card
 * received, the stop messages the facility got, and the log text. The text message builders are
 * checked byte by byte as NFC Forum Text records.
 */
#include "di/locator.h"
#include "fake_nfc_facility.h"
#include "services/hardware/nfc_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(NfcWriteOutcome)
Q_DECLARE_METATYPE(NfcCardProblem)

namespace {
using Outcome = NfcWriteOutcome::Kind;

FakeNfcFacility &facility()
{
    // The cast assumes the facility registered in the locator is a FakeNfcFacility.
    return static_cast<FakeNfcFacility &>(getIt<NfcFacility>());
}

// The service in a fresh station with the scriptable facility, and every session end it reports.
struct Station
{
    // The lambda captures this, so a Station must stay where it was built for as long as the
    // service may signal.
    Station()
    {
        env.setupLocator();
        env.startLogging();
        QObject::connect(&nfc(), &NfcService::sessionFinished, &nfc(),
                         [this](NfcService::SessionId session, NfcWriteOutcome how) { finished.append({session, how}); });
    }
    // Resolved from the locator on each call.
    NfcService &nfc() { return getIt<NfcService>(); }
    QList<NfcService::SessionId> finishedSessions() const
    {
        QList<NfcService::SessionId> sessions;
        for (const auto &end : finished)
            sessions.append(end.first);
        return sessions;
    }

    TestEnvironment env;
    // Session ends in the order the service reported them.
    QList<QPair<NfcService::SessionId, NfcWriteOutcome>> finished;
};
} // namespace

class TestNfcService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The card content: one NFC Forum Text record, language "en", UTF-8, as the only record.
    void textMessageBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("header");
        // A-17's text is 16 bytes. With the status byte and the two language bytes, the payload is
        // 19 = 0x13, which fits the short record header D1. At 1 + 2 + 253 = 256 bytes, the header
        // becomes C1 with the four-byte length 00000100. The 13-character text with Ä is 14 bytes,
        // giving 17 = 0x11.
        QTest::newRow("visitor A-17") << NfcService::cardText(QStringLiteral("A-17"))
                                      << QByteArray::fromHex("d1011354") + QByteArray::fromHex("02656e");
        // 1 + 2 + 253 bytes of payload: the length no longer fits one byte.
        QTest::newRow("long record") << QString(253, QLatin1Char('x')) << QByteArray::fromHex("c1010000010054") + QByteArray::fromHex("02656e");
        // The length counts bytes: Ä takes two.
        QTest::newRow("non-ASCII in UTF-8") << QStringLiteral("quorvel;Ä;0;0")
                                            << QByteArray::fromHex("d1011154") + QByteArray::fromHex("02656e");
    }
    // The header is followed directly by the text's UTF-8 bytes, so the record carries nothing
    // else.
    void textMessageBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, header);
        QCOMPARE(NfcService::textMessage(text), header + text.toUtf8());
    }

    // The card text is a fixed prefix, the visitor id, and two zero fields, joined by semicolons.
    void cardTextForAVisitor()
    {
        QCOMPARE(NfcService::cardText(QStringLiteral("A-17")), QStringLiteral("quorvel;A-17;0;0"));
    }

    // One card per session: written when it can be, and the session ends either way; a refusal
    // ends it with the message the facility may show. The service tells how it ended, and why.
    void oneCardPerSession_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("failWrite");
        QTest::addColumn<NfcCardProblem>("problem");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<NfcWriteOutcome>("outcome");
        using P = NfcCardProblem;
        // Plain 'stop' follows a write or a refusal seen on inspection. 'stop: Error while writing
        // to badge' follows a write that failed or a message that did not fit.
        QTest::newRow("written") << true << QString() << P::None << 492 << 1 << "stop" << "writeToNfcTag(): writing message"
                                 << NfcWriteOutcome{Outcome::Written};
        QTest::newRow("no writable NDEF") << false << QString() << P::NotSupported << 492 << 0 << "stop"
                                          << "writeToNfcTag(): the card offers no writable NDEF area"
                                          << NfcWriteOutcome{Outcome::Refused, P::NotSupported};
        QTest::newRow("locked") << false << QString() << P::Locked << 492 << 0 << "stop" << "no writable NDEF area"
                                << NfcWriteOutcome{Outcome::Refused, P::Locked};
        // In these rows, a problem met while writing decides the outcome: Lost gives a Lost
        // outcome, and the password problem a refusal.
        QTest::newRow("password found while writing") << true << "page 10 refuses writes" << P::PasswordProtected << 492 << 0
                                                      << "stop: Error while writing to badge" << "Ex: NfcException: page 10 refuses writes"
                                                      << NfcWriteOutcome{Outcome::Refused, P::PasswordProtected};
        QTest::newRow("card taken away") << true << "status 63 00" << P::Lost << 492 << 0 << "stop: Error while writing to badge"
                                         << "writeToNfcTag(): Ex: NfcException: status 63 00" << NfcWriteOutcome{Outcome::Lost, P::Lost};
        // The message is 4 + 3 + 16 = 23 bytes, more than the 16 the card offers, so the service
        // refuses with TooSmall though the card reports no problem.
        QTest::newRow("card too small") << true << QString() << P::None << 16 << 0 << "stop: Error while writing to badge" << "room for 16"
                                        << NfcWriteOutcome{Outcome::Refused, P::TooSmall};
    }
    void oneCardPerSession()
    {
        QFETCH(bool, writable);
        QFETCH(QString, failWrite);
        QFETCH(NfcCardProblem, problem);
        QFETCH(int, capacity);
        QFETCH(int, written);
        QFETCH(QString, stop);
        QFETCH(QString, logged);
        QFETCH(NfcWriteOutcome, outcome);
        Station station;
        const QString text = NfcService::cardText(QStringLiteral("A-17"));
        // The returned id must match the session the fake facility holds.
        const NfcService::SessionId session = waitTask(station.nfc().writeToNfcTag(text));
        QVERIFY(facility().sessionOpen);
        QCOMPARE(session, facility().session);

        FakeNfcFacility::Card card = FakeNfcFacility::Card::described(writable, problem, capacity, failWrite);
        // present() yields the handler's task only while a session is open. Awaiting it records
        // the outcome before the checks run.
        std::optional<QCoro::Task<void>> handled = facility().present(card);
        QVERIFY(handled);
        waitTask(std::move(*handled));

        // Exactly one end is reported for the session, whatever the outcome.
        QCOMPARE(station.finished, (QList<QPair<NfcService::SessionId, NfcWriteOutcome>>{{session, outcome}}));
        QCOMPARE(card.written.size(), written);
        if (written)
            QCOMPARE(card.written.first(), NfcService::textMessage(text));
        // The facility is stopped exactly once, with this row's message.
        QCOMPARE(facility().stops, QStringList{stop});
        QVERIFY(!facility().sessionOpen);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[NfcService]: writeToNfcTag(): starting session")));
        QVERIFY2(log.contains(logged), qPrintable(log));
    }

    // A session's handler that finishes after a newer session was started ends only its own
    // session: the newer one stays open for the next card, and its end is the one reported.
    void lateHandlerLeavesNewerSessionOpen()
    {
        Station station;
        NfcService &nfc = station.nfc();
        const NfcService::SessionId first = waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("A-17"))));
        // The card reached the first session just before the second replaced it.
        NfcFacility::TagHandler lateHandler = facility().handler();
        const NfcService::SessionId second = waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("B-2"))));
        QVERIFY(first != second);

        FakeNfcFacility::Card card;
        card.failWrite = QStringLiteral("card removed");
        // The late handler's write fails. It reports the first session's end, but neither stops
        // the facility nor closes the newer session.
        waitTask(lateHandler(card));
        QVERIFY(facility().sessionOpen);
        QVERIFY(facility().stops.isEmpty());

        FakeNfcFacility::Card next;
        std::optional<QCoro::Task<void>> handled = facility().present(next);
        QVERIFY(handled);
        waitTask(std::move(*handled));
        // The next card gets B-2's text, the newer session's message.
        QCOMPARE(next.written, QByteArrayList{NfcService::textMessage(NfcService::cardText(QStringLiteral("B-2")))});
        // Both ends are reported, the first by the late handler.
        QCOMPARE(station.finishedSessions(), (QList<NfcService::SessionId>{first, second}));
        QVERIFY(!facility().sessionOpen);
    }

    // A stop asked for before a newer session started ends the one it was asked for only.
    void stopNamesItsSession()
    {
        Station station;
        NfcService &nfc = station.nfc();
        const NfcService::SessionId first = waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("A-17"))));
        waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("B-2"))));
        waitTask(nfc.stopNfcSession(first));
        QVERIFY(facility().sessionOpen);
        // Stopping without an id ends whichever session is open.
        waitTask(nfc.stopNfcSession());
        QVERIFY(!facility().sessionOpen);
    }

    // The facility ending the session by itself (its service went away) is reported as such.
    void facilityEndingTheSessionIsReported()
    {
        Station station;
        const NfcService::SessionId session = waitTask(station.nfc().writeToNfcTag(NfcService::cardText(QStringLiteral("A-17"))));
        // endByItself() reports ReaderGone at once, with no task to wait for.
        facility().endByItself();
        QCOMPARE(station.finished, (QList<QPair<NfcService::SessionId, NfcWriteOutcome>>{{session, {Outcome::ReaderGone}}}));
    }

    void withoutNfc()
    {
        Station station;
        // Switched off before any service call, so neither call starts or stops a session; each
        // only logs.
        facility().available = false;
        NfcService &nfc = station.nfc();
        waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("A-17"))));
        waitTask(nfc.stopNfcSession());
        QCOMPARE(facility().sessionsStarted, 0);
        QVERIFY(facility().stops.isEmpty());
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[NfcService]: writeToNfcTag(): exiting, nfc not supported on this device")));
        QVERIFY(log.contains(QStringLiteral("[NfcService]: onStartNFCSessionPressed(): nothing to do, nfc not supported on this device")));
    }

    void stopEndsTheOpenSession()
    {
        Station station;
        NfcService &nfc = station.nfc();
        waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("A-17"))));
        waitTask(nfc.stopNfcSession());
        QCOMPARE(facility().stops, QStringList{QStringLiteral("stop")});
        FakeNfcFacility::Card card;
        // With the session stopped, no handler remains to take a card, so present() yields
        // nothing.
        QVERIFY(!facility().present(card));
        QVERIFY(logText().contains(QStringLiteral("[NfcService]: stopNfcSession(): stop nfc session")));
    }
};

QTEST_MAIN(TestNfcService)
#include "tst_nfc_service.moc"
