/*
 * Tests the agreement-signing overlay state together with the signature pad it draws on. The tests
 * cover presentation order, what confirming and declining do, the texts and button key shown, how
 * a new list resets progress, and the PNG the pad exports. Each test builds an Overlay, which sets
 * up the locator, starts logging, sizes a pad to 300 × 120 and attaches it to a fresh state.
 * Agreements come from compact colon-separated strings. Results come back through the submitted
 * signal's first argument and are checked with describe() and the captured log.
 */
#include "di/locator.h"
#include "modules/scanner/scanner_overlay_signature_state.h"
#include "modules/scanner/signature_pad.h"
#include "test_environment.h"

#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// "id:sortOrder:appearance" with empty parts left absent, e.g. "house:2:REQUIRED", "photo::" (no
// sortOrder, no appearance).
Agreement agreement(const QString &line)
{
    // Splitting keeps empty parts, so "photo::" gives three parts with the last two empty. value()
    // returns an empty string past the end, so a bare id also works.
    const QStringList parts = line.split(QLatin1Char(':'));
    Agreement agreement;
    agreement.id = parts.value(0);
    // Both texts are derived from the id so a test can tell which agreement is current.
    // presentationOrder strips the six-character "Title " prefix.
    agreement.displayName = QStringLiteral("Title ") + parts.value(0);
    agreement.description = QStringLiteral("About ") + parts.value(0);
    // sortOrder and appearance stay unset unless their part is non-empty. A non-numeric sortOrder
    // would become 0 through toLongLong.
    if (!parts.value(1).isEmpty())
        agreement.sortOrder = parts.value(1).toLongLong();
    if (!parts.value(2).isEmpty())
        agreement.appearance = parts.value(2);
    return agreement;
}

AgreementList agreements(const QStringList &lines)
{
    AgreementList list;
    for (const QString &line : lines)
        list.items.append(agreement(line));
    return list;
}

// The answers a spy caught in its first emission.
QList<AgreementResult> answersOf(const QSignalSpy &spy)
{
    // Precondition: the spy has caught at least one emission whose first argument holds
    // AgreementAnswers.
    return spy.first().first().value<AgreementAnswers>().items;
}

// "id:STATUS" per answer; a confirmed answer must carry a PNG data URL, a declined one none.
QString describe(const QList<AgreementResult> &results)
{
    QStringList parts;
    for (const AgreementResult &result : results) {
        const QString status = agreementStatusName(result.status);
        // A confirmed answer passes only if its signature starts with the fixed PNG data-URL
        // prefix, and a declined one only if it has no signature at all.
        const bool signatureOk = result.status == AgreementStatus::CONFIRMED
            ? result.signature.value_or(QString()).startsWith(QLatin1String("data:image/png;base64,iVBORw0KGgo"))
            : !result.signature;
        // A mismatch appends "!bad-signature", so the joined string can no longer equal the
        // expected one.
        parts.append(result.id + QLatin1Char(':') + status + (signatureOk ? QString() : QStringLiteral("!bad-signature")));
    }
    return parts.join(QLatin1Char(','));
}

// An overlay state with a pad of signing size, the registry's logging running.
struct Overlay
{
    // Locator and logging come first so the state's log lines are captured, and the pad is
    // attached before any list is set.
    Overlay()
    {
        env.setupLocator();
        env.startLogging();
        pad = std::make_unique<SignaturePad>();
        // The exported PNG takes this size, 300 × 120 pixels.
        pad->setSize(QSizeF(300, 120));
        state = std::make_unique<ScannerOverlaySignatureState>();
        state->setPad(pad.get());
    }
    // A three-point stroke across the pad, enough to count as a completed stroke and mark the
    // state signed.
    void draw() { pad->addStroke({QPointF(20, 60), QPointF(150, 40), QPointF(280, 60)}); }

    // Members are destroyed in reverse order, so the state goes before the pad it points to, and
    // the environment goes last.
    TestEnvironment env;
    std::unique_ptr<SignaturePad> pad;
    std::unique_ptr<ScannerOverlaySignatureState> state;
};
} // namespace

class TestSignatureOverlay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void presentationOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("presented");
        QTest::newRow("2 then 1") << QStringList{"b:2:", "a:1:"} << QStringLiteral("a,b");
        // Items without a sortOrder come first in their given order, and the rest follow
        // ascending. The two items with sortOrder 1 keep their given order, and -5 sorts before 1,
        // which gives x,y,z,a,b,c.
        QTest::newRow("without sortOrder first, stable")
            << QStringList{"c:3:", "x::", "a:1:", "y::", "b:1:", "z:-5:"} << QStringLiteral("x,y,z,a,b,c");
        QTest::newRow("none sorted: order kept") << QStringList{"q::", "p::"} << QStringLiteral("q,p");
    }
    // Optional agreements declined one by one show and answer them in presentation order.
    void presentationOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, presented);
        Overlay o;
        QSignalSpy submitted(o.state.get(), &ScannerOverlaySignatureState::submitted);
        o.state->setAgreements(agreements(given));
        QStringList shown;
        // Capping the loop at the list size stops it if the state never runs out of agreements.
        while (o.state->hasCurrent() && shown.size() < given.size()) {
            shown.append(o.state->displayName().mid(6));
            // Without REQUIRED, a decline just moves on. After the last one, all answers are
            // submitted once.
            o.state->onDecline();
        }
        QCOMPARE(shown.join(QLatin1Char(',')), presented);
        QCOMPARE(submitted.size(), 1);
        QStringList answered;
        for (const AgreementResult &result : answersOf(submitted))
            answered.append(result.id);
        QCOMPARE(answered.join(QLatin1Char(',')), presented);
        const QString log = logText();
        // The log names the list length with the first and last index fetched. With six
        // agreements, those indices are 0 and 5.
        QVERIFY(log.contains(QStringLiteral("getCurrentAgreement(): agreement length: %1 getting index 0").arg(given.size())));
        QVERIFY(log.contains(QStringLiteral("getCurrentAgreement(): agreement length: %1 getting index %2").arg(given.size()).arg(given.size() - 1)));
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("given");
        // sign: draw and submit; submit: press submit only; decline: the second button.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("handedOver");
        QTest::addColumn<int>("cancels");
        QTest::addColumn<QString>("currentAfter");

        QTest::newRow("optional declined, second signed")
            << QStringList{"consent:1:OPTIONAL", "rules:2:REQUIRED"} << QStringList{"decline", "sign"}
            << QStringLiteral("consent:DECLINED,rules:CONFIRMED") << 0 << QStringLiteral("consent");
        // Declining a REQUIRED agreement cancels the run, drops the first signature and nothing is
        // submitted.
        QTest::newRow("second required cancelled after signing the first")
            << QStringList{"rules:1:REQUIRED", "photo:2:REQUIRED"} << QStringList{"sign", "decline"} << QString() << 1
            << QStringLiteral("rules");
        // After the cancel, the next two signatures start again from the first agreement and are
        // submitted together.
        QTest::newRow("after a cancel the next opening starts at the first")
            << QStringList{"rules:1:REQUIRED", "photo:2:REQUIRED"} << QStringList{"sign", "decline", "sign", "sign"}
            << QStringLiteral("rules:CONFIRMED,photo:CONFIRMED") << 1 << QStringLiteral("rules");
        QTest::newRow("submit on an untouched pad does nothing")
            << QStringList{"rules:1:REQUIRED"} << QStringList{"submit", "submit"} << QString() << 0 << QStringLiteral("rules");
        // The pad was cleared by the first confirm, so the submit is ignored and the second
        // agreement stays current.
        QTest::newRow("a second press without a new signature does nothing")
            << QStringList{"rules:1:REQUIRED", "photo:2:REQUIRED"} << QStringList{"sign", "submit"} << QString() << 0
            << QStringLiteral("photo");
        QTest::newRow("absent appearance can be declined")
            << QStringList{"news::"} << QStringList{"decline"} << QStringLiteral("news:DECLINED") << 0 << QStringLiteral("news");
    }
    void answers()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, actions);
        QFETCH(QString, handedOver);
        QFETCH(int, cancels);
        QFETCH(QString, currentAfter);
        Overlay o;
        QSignalSpy submitted(o.state.get(), &ScannerOverlaySignatureState::submitted);
        QSignalSpy canceled(o.state.get(), &ScannerOverlaySignatureState::canceled);
        o.state->setAgreements(agreements(given));
        for (const QString &action : actions) {
            if (action == QLatin1String("sign")) {
                o.draw();
                QVERIFY(o.state->isSigned());
                o.state->onConfirm();
            } else if (action == QLatin1String("submit")) {
                o.state->onConfirm();
            } else {
                o.state->onDecline();
            }
            // Every answer and every cancel leaves an empty, unsigned pad behind.
            QVERIFY(!o.state->isSigned());
            QVERIFY(o.pad->isEmpty());
        }
        QCOMPARE(submitted.size(), handedOver.isEmpty() ? 0 : 1);
        if (!handedOver.isEmpty())
            QCOMPARE(describe(answersOf(submitted)), handedOver);
        QCOMPARE(canceled.size(), cancels);
        QVERIFY(o.state->hasCurrent());
        // value_or falls back to an empty id, so a missing agreement fails the comparison instead
        // of dereferencing an empty optional.
        QCOMPARE(o.state->getCurrentAgreement().value_or(Agreement()).id.value_or(QString()), currentAfter);

        const QString log = logText();
        // Only presses that act are logged: a submit on an unsigned pad is no confirmation.
        const auto lines = [&log](const char *line) {
            // Counts log lines that end exactly in the given call. The name is escaped and
            // anchored at line end, so a line with more after the name, such as the cancel
            // message, is not counted.
            return int(log.count(QRegularExpression(QStringLiteral(": %1$").arg(QRegularExpression::escape(QLatin1String(line))),
                                                    QRegularExpression::MultilineOption)));
        };
        // For example, "sign" followed by "submit" gives one onConfirm line, even though confirm
        // was called twice.
        QCOMPARE(lines("onConfirm()"), int(actions.count(QStringLiteral("sign"))));
        QCOMPARE(lines("onDecline()"), int(actions.count(QStringLiteral("decline"))));
        if (cancels)
            QVERIFY(log.contains(QStringLiteral("onDecline(): agreements canceled: results length: 1")));
        if (actions.contains(QStringLiteral("sign")))
            QVERIFY(log.contains(QStringLiteral("Value changed")));
        // The guest's signature never reaches the log.
        QVERIFY(!log.contains(QStringLiteral("base64")));
        QVERIFY(!log.contains(QStringLiteral("iVBORw0KGgo")));
    }

    void secondButtonAndTexts()
    {
        Overlay o;
        // Before any list is set, there is no current agreement.
        QVERIFY(!o.state->hasCurrent());
        Agreement bare;
        bare.id = QStringLiteral("bare");
        bare.sortOrder = 3;
        // Lowercase "required" on an item that has neither a name nor a description.
        bare.appearance = QStringLiteral("required");
        o.state->setAgreements(AgreementList{{agreement(QStringLiteral("rules:1:REQUIRED")), agreement(QStringLiteral("news:2:")), bare}});
        QCOMPARE(o.state->displayName(), QStringLiteral("Title rules"));
        QCOMPARE(o.state->description(), QStringLiteral("About rules"));
        QVERIFY(o.state->required());
        // The second button's key depends on whether the current agreement is required.
        QCOMPARE(o.state->declineLabelKey(), QStringLiteral("FORMS.CANCEL_BUTTON"));
        o.draw();
        o.state->onConfirm();
        // The current agreement is now the one with no appearance, so it is optional.
        QVERIFY(!o.state->required());
        QCOMPARE(o.state->declineLabelKey(), QStringLiteral("FORMS.REJECT_BUTTON"));
        o.state->onDecline();
        // Only the exact "REQUIRED" forbids declining; absent texts show empty.
        QCOMPARE(o.state->displayName(), QString());
        QCOMPARE(o.state->description(), QString());
        QVERIFY(!o.state->required());
    }

    // Answers given for one list never carry over to the next list the host sets, even an equal one
    // (a second guest with the same declarations must sign them all himself).
    void newListStartsOver()
    {
        Overlay o;
        QSignalSpy submitted(o.state.get(), &ScannerOverlaySignatureState::submitted);
        const AgreementList list = agreements({QStringLiteral("rules:1:REQUIRED"), QStringLiteral("photo:2:REQUIRED")});
        o.state->setAgreements(list);
        o.draw();
        o.state->onConfirm();
        o.draw();
        // The second drawing leaves the pad signed, but only one answer has been recorded.
        QCOMPARE(o.state->answerCount(), 1);
        // Setting an equal list again clears the answers and the pad, and the first agreement
        // becomes current.
        o.state->setAgreements(list);
        QCOMPARE(o.state->answerCount(), 0);
        QVERIFY(!o.state->isSigned());
        QVERIFY(o.pad->isEmpty());
        QCOMPARE(o.state->displayName(), QStringLiteral("Title rules"));
        // With an empty list, decline and confirm do nothing, and nothing is submitted.
        o.state->setAgreements(AgreementList());
        QVERIFY(!o.state->hasCurrent());
        o.state->onDecline();
        o.state->onConfirm();
        QCOMPARE(submitted.size(), 0);
    }

    // The exported signature is a PNG of the pad's size: white ground, black along the stroke.
    void signatureIsPngOfTheDrawing()
    {
        Overlay o;
        QSignalSpy submitted(o.state.get(), &ScannerOverlaySignatureState::submitted);
        o.state->setAgreements(agreements({QStringLiteral("rules:1:REQUIRED")}));
        o.pad->addStroke({QPointF(20, 60), QPointF(280, 60)});
        o.pad->addStroke({QPointF(150, 10), QPointF(150, 110)});
        o.state->onConfirm();
        QCOMPARE(submitted.size(), 1);
        const QString url = answersOf(submitted).first().signature.value_or(QString());
        const QString prefix = QStringLiteral("data:image/png;base64,");
        QVERIFY(url.startsWith(prefix));
        // With AbortOnBase64DecodingErrors, invalid base64 yields an empty array, which then fails
        // the signature check.
        const QByteArray bytes = QByteArray::fromBase64(url.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), QSize(300, 120));
        // Corners and points away from both strokes must be pure white.
        for (const QPoint p : {QPoint(0, 0), QPoint(299, 119), QPoint(10, 60), QPoint(290, 60), QPoint(100, 20), QPoint(200, 100)})
            QVERIFY2(image.pixel(p) == qRgb(255, 255, 255), qPrintable(QStringLiteral("not white at %1,%2").arg(p.x()).arg(p.y())));
        // Every 20 px along the horizontal stroke at y 60, the pixel or the one above must be dark
        // (gray below 64), since the line may straddle two rows.
        for (int x = 30; x <= 270; x += 20)
            QVERIFY2(qGray(image.pixel(x, 60)) < 64 || qGray(image.pixel(x, 59)) < 64, qPrintable(QString::number(x)));
        // The same check down the vertical stroke at x 150, also allowing the neighbouring column.
        for (int y = 20; y <= 100; y += 20)
            QVERIFY2(qGray(image.pixel(150, y)) < 64 || qGray(image.pixel(149, y)) < 64, qPrintable(QString::number(y)));
        // Flat ends: nothing is drawn past a stroke's last point.
        QCOMPARE(image.pixel(283, 60), qRgb(255, 255, 255));
        // After the only agreement is confirmed, the pad is cleared once the PNG has been
        // exported.
        QVERIFY(o.pad->isEmpty());
    }

    // What counts as a change of the drawing and as a completed stroke.
    void padChangesAndStrokes()
    {
        Overlay o;
        QSignalSpy changed(o.pad.get(), &SignaturePad::drawingChanged);
        QSignalSpy completed(o.pad.get(), &SignaturePad::strokeCompleted);
        // Clearing an already empty pad emits no change.
        o.pad->clear();
        // A single-point stroke is neither a change nor a completed stroke.
        o.pad->addStroke({QPointF(5, 5)});
        QCOMPARE(changed.size(), 0);
        QVERIFY(!o.pad->hasCompletedStroke());
        o.draw();
        o.draw();
        // Each three-point stroke emits one drawingChanged and one strokeCompleted.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(completed.size(), 2);
        QCOMPARE(o.pad->strokes().size(), 2);
        QVERIFY(o.pad->hasCompletedStroke());
        o.pad->clear();
        // Clearing a pad that holds strokes is a change, which brings the count to three.
        QCOMPARE(changed.size(), 3);
        QVERIFY(!o.pad->hasCompletedStroke());
        QVERIFY(!o.state->isSigned());
        // Each drawing change, the clear included, logs "Value changed" once, three in all.
        QCOMPARE(logText().count(QStringLiteral("Value changed")), 3);
    }
};

QTEST_MAIN(TestSignatureOverlay)
#include "tst_signature_overlay.moc"
