/*
 * Tests that ndefTextMessage builds a single NDEF text record. Each row gives a text, a language
 * and the exact bytes expected before the text. buildsTextRecord checks the message is those bytes
 * followed by the text in UTF-8. refusesBadLanguage checks that an empty or over-long language
 * throws std::invalid_argument.
 */
#include "base/ndef.h"

#include <QTest>
#include <stdexcept>

class TestNdef : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildsTextRecord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("head");

        // Header MB|ME|SR|well-known, type length 1, payload length, "T", status (UTF-8, length of
        // the language), the language; the text follows in UTF-8.
        QTest::newRow("client card of A-17") << QStringLiteral("quorvel;A-17;0;0") << QByteArray("en") << QByteArray::fromHex("D101135402656E");
        QTest::newRow("empty text") << QString() << QByteArray("en") << QByteArray::fromHex("D101035402656E");
        QTest::newRow("non-ASCII text") << QStringLiteral("J\u00fcrgen") << QByteArray("de") << QByteArray::fromHex("D1010A5402") + "de";
        // 252 + 1 + 2 = 255 (0xFF), the largest length a one-byte payload field holds.
        QTest::newRow("longest short record") << QString(252, QLatin1Char('x')) << QByteArray("en") << QByteArray::fromHex("D101FF5402656E");
        // 253 + 3 = 256 clears SR (D1 becomes C1) and needs the four-byte length 00000100.
        QTest::newRow("shortest long record") << QString(253, QLatin1Char('x')) << QByteArray("en")
                                              << QByteArray::fromHex("C1010000010054") + QByteArray::fromHex("02656E");
        QTest::newRow("language with region") << QStringLiteral("x") << QByteArray("en-US") << QByteArray::fromHex("D101075405") + "en-US";
    }

    void buildsTextRecord()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, head);

        const QByteArray message = ndefTextMessage(text, language);
        QCOMPARE(message, head + text.toUtf8());
    }

    void refusesBadLanguage_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("empty") << QByteArray();
        // The status byte holds the language length in its low six bits, so 63 is the most it can
        // hold.
        QTest::newRow("64 bytes") << QByteArray(64, 'a');
    }

    void refusesBadLanguage()
    {
        QFETCH(QByteArray, language);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ndefTextMessage(QStringLiteral("x"), language));
    }
};

QTEST_GUILESS_MAIN(TestNdef)
#include "tst_ndef.moc"
