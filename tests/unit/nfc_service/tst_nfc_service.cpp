#include "di/locator.h"
#include "fake_nfc_facility.h"
#include "services/hardware/nfc_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>

namespace {
FakeNfcFacility &facility()
{
    return static_cast<FakeNfcFacility &>(getIt<NfcFacility>());
}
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
        QTest::newRow("visitor A-17") << NfcService::cardText(QStringLiteral("A-17"))
                                      << QByteArray::fromHex("d1011354") + QByteArray::fromHex("02656e");
        // 1 + 2 + 253 bytes of payload: the length no longer fits one byte.
        QTest::newRow("long record") << QString(253, QLatin1Char('x')) << QByteArray::fromHex("c1010000010054") + QByteArray::fromHex("02656e");
        // The length counts bytes: Ä takes two.
        QTest::newRow("non-ASCII in UTF-8") << QStringLiteral("quorvel;Ä;0;0")
                                            << QByteArray::fromHex("d1011154") + QByteArray::fromHex("02656e");
    }
    void textMessageBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, header);
        QCOMPARE(NfcService::textMessage(text), header + text.toUtf8());
    }

    void cardTextForAVisitor()
    {
        QCOMPARE(NfcService::cardText(QStringLiteral("A-17")), QStringLiteral("quorvel;A-17;0;0"));
    }

    // One card per session: written when it can be, and the session ends either way; a refusal
    // ends it with the message the facility may show.
    void oneCardPerSession_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("failWrite");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("logged");
        QTest::newRow("written") << true << QString() << 492 << 1 << "stop" << "writeToNfcTag(): writing message";
        QTest::newRow("no writable NDEF") << false << QString() << 492 << 0 << "stop"
                                          << "writeToNfcTag(): the card offers no writable NDEF area";
        QTest::newRow("card refuses") << true << "status 63 00" << 492 << 0 << "stop: Error while writing to badge"
                                      << "writeToNfcTag(): Ex: NfcException: status 63 00";
        QTest::newRow("card too small") << true << QString() << 16 << 0 << "stop: Error while writing to badge"
                                        << "room for 16";
    }
    void oneCardPerSession()
    {
        QFETCH(bool, writable);
        QFETCH(QString, failWrite);
        QFETCH(int, capacity);
        QFETCH(int, written);
        QFETCH(QString, stop);
        QFETCH(QString, logged);
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        NfcService &nfc = getIt<NfcService>();
        const QString text = NfcService::cardText(QStringLiteral("A-17"));
        waitTask(nfc.writeToNfcTag(text));
        QVERIFY(facility().sessionOpen);

        FakeNfcFacility::Card card;
        card.writable = writable;
        card.capacity = capacity;
        if (!failWrite.isEmpty())
            card.failWrite = failWrite;
        std::optional<QCoro::Task<void>> handled = facility().present(card);
        QVERIFY(handled);
        waitTask(std::move(*handled));

        QCOMPARE(card.written.size(), written);
        if (written)
            QCOMPARE(card.written.first(), NfcService::textMessage(text));
        QCOMPARE(facility().stops, QStringList{stop});
        QVERIFY(!facility().sessionOpen);
        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[NfcService]: writeToNfcTag(): starting session")));
        QVERIFY2(log.contains(logged), qPrintable(log));
    }

    void withoutNfc()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        facility().available = false;
        NfcService &nfc = getIt<NfcService>();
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
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        NfcService &nfc = getIt<NfcService>();
        waitTask(nfc.writeToNfcTag(NfcService::cardText(QStringLiteral("A-17"))));
        waitTask(nfc.stopNfcSession());
        QCOMPARE(facility().stops, QStringList{QStringLiteral("stop")});
        FakeNfcFacility::Card card;
        QVERIFY(!facility().present(card));
        QVERIFY(logText().contains(QStringLiteral("[NfcService]: stopNfcSession(): stop nfc session")));
    }
};

QTEST_MAIN(TestNfcService)
#include "tst_nfc_service.moc"
