/*
 * Drives the signature overlay inside a real QML window and checks its layout, button colours and
 * labels, and the answers it hands back. An inline host document loads the overlay. The test then
 * reaches its parts by object name: the C++ state object for the current agreement and the answer
 * count, the pad for strokes, and the buttons and card for geometry and colour. One slot walks the
 * whole flow in a fixed order, each step relying on what the previous one left: an inert submit, a
 * signed first agreement, a declined second one, a reset and cancel, a theme switch and an empty
 * list. Screenshots of the signed light overlay and the dark one are written for people to
 * inspect.
 */
#include "di/locator.h"
#include "modules/scanner/scanner_overlay_signature_state.h"
#include "modules/scanner/signature_pad.h"
#include "quorvel_scanner.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"
#include "test_environment.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Links the statically built QML module into the test so the host's import of QuorvelCheckin
// resolves.
Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// The check-in page's box for this overlay: the full width of a wide station screen, 600 high.
const QByteArray host = "import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                        "ApplicationWindow { width: 1280; height: 720; visible: true; color: Theme.palette.background\n"
                        "  ScannerOverlaySignature { objectName: \"overlay\"; width: parent.width; height: 600\n"
                        "    anchors.bottom: parent.bottom } }\n";

// Builds one agreement for the list below; the order argument lands in sortOrder, which the
// overlay sorts on, so the list can be given out of order.
Agreement agreement(const QString &id, const QString &title, const QString &text, const QString &appearance, qint64 order)
{
    Agreement agreement;
    agreement.id = id;
    agreement.displayName = title;
    agreement.description = text;
    agreement.appearance = appearance;
    agreement.sortOrder = order;
    return agreement;
}

// Two agreements in the server's order; the overlay sorts them.
const AgreementList agreements{{agreement(QStringLiteral("photo"), QStringLiteral("Fotoerlaubnis"),
                                          QStringLiteral("Wir dürfen Sie fotografieren."), QStringLiteral("OPTIONAL"), 2),
                                agreement(QStringLiteral("rules"), QStringLiteral("Hausordnung"),
                                          QStringLiteral("Ich erkenne die Hausordnung an."), QStringLiteral("REQUIRED"), 1)}};

// Returns the item's centre in window coordinates, which is what the QTest mouse functions on a
// QQuickWindow take; rounding to QPoint loses at most half a pixel.
QPoint centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Reads the fill of the child named buttonBackground; a missing child yields an invalid QColor, so
// the comparison fails instead of dereferencing null.
QColor buttonFill(QQuickItem *button)
{
    auto *background = button->findChild<QQuickItem *>(QStringLiteral("buttonBackground"));
    return background ? background->property("color").value<QColor>() : QColor();
}

// Same guard for the text colour of the button's contentItem: no content item gives an invalid
// colour.
QColor labelColour(QQuickItem *button)
{
    auto *content = button->property("contentItem").value<QQuickItem *>();
    return content ? content->property("color").value<QColor>() : QColor();
}

QString label(QQuickItem *button)
{
    return button->property("label").toString();
}
} // namespace

class TestSignatureOverlayUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The Controls style has to be chosen before any engine loads QtQuick.Controls, so it is set
    // once here, ahead of every test slot.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void signDeclineAndCancel()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        // Only the three button texts the overlay shows are given, so the labels below can be
        // compared against known words.
        Json table;
        table["FORMS"]["SUBMIT_BUTTON"] = "Absenden";
        table["FORMS"]["CANCEL_BUTTON"] = "Abbrechen";
        table["FORMS"]["REJECT_BUTTON"] = "Ablehnen";
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), table);

        QQmlEngine engine;
        QuorvelScanner::prepareEngine(engine);
        QQmlComponent component(&engine);
        // The URL gives the inline document a location for error messages and for resolving
        // relative references.
        component.setData(host, QUrl(QStringLiteral("qrc:/QuorvelCheckin/signature-test.qml")));
        // Declared after the engine, the window is destroyed first, while the engine its objects
        // belong to still exists.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QObject *overlay = window->findChild<QObject *>(QStringLiteral("overlay"));
        auto *state = window->findChild<ScannerOverlaySignatureState *>();
        auto *pad = window->findChild<SignaturePad *>(QStringLiteral("signaturePad"));
        auto *submit = window->findChild<QQuickItem *>(QStringLiteral("submitButton"));
        auto *decline = window->findChild<QQuickItem *>(QStringLiteral("declineButton"));
        auto *card = window->findChild<QQuickItem *>(QStringLiteral("signatureCard"));
        QVERIFY(overlay && state && pad && submit && decline && card);
        // What the check-in page hands over: one typed value, passed through QML untouched.
        QVERIFY(overlay->setProperty("agreements", QVariant::fromValue(agreements)));
        // The string SIGNAL form is used because these signals are declared in QML, not as C++
        // member functions.
        QSignalSpy submitted(overlay, SIGNAL(submitted(QVariant)));
        QSignalSpy canceled(overlay, SIGNAL(canceled()));

        // A wide host gets a card of reading width and a pad big enough to sign on, centred.
        QVERIFY(card->width() <= 720);
        // 1280 / 2 = 640: the card's horizontal middle must sit on the window's middle.
        QCOMPARE(qRound(card->mapToScene(QPointF(card->width() / 2, 0)).x()), 640);
        QVERIFY(pad->width() >= 600);
        QVERIFY(pad->height() >= 200);
        // The submit button's bottom edge must lie inside the 720-high window, so the 600-high
        // overlay leaves it reachable.
        QVERIFY(submit->mapToScene(QPointF(0, submit->height())).y() <= window->height());

        // The lower sortOrder comes first; the untouched pad leaves submit neutral and inert.
        const StyleConfig palette = getIt<ThemeModel>().config();
        // "rules" has sortOrder 1 and "photo" 2, so rules is shown first although it comes second
        // in the list.
        QCOMPARE(state->displayName(), QStringLiteral("Hausordnung"));
        QCOMPARE(label(submit), QStringLiteral("Absenden"));
        // On a required agreement the second button carries the cancel text; on the optional one
        // below it carries the reject text.
        QCOMPARE(label(decline), QStringLiteral("Abbrechen"));
        QCOMPARE(buttonFill(submit), palette.backgroundCheckInButton);
        QCOMPARE(labelColour(submit), palette.textLight);
        QCOMPARE(labelColour(decline), palette.textPrimary);
        // Clicking submit with an empty pad must record no answer.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(submit));
        QCOMPARE(state->answerCount(), 0);

        // A tap on the pad leaves no stroke.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(pad));
        QVERIFY(!state->isSigned());

        // A stroke drawn with the mouse signs: submit turns green with the scanner text colour.
        const QPoint start = pad->mapToScene(QPointF(60, pad->height() * 0.6)).toPoint();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
        // The 24 moves run x from 60 to 60 + 1 · (width − 160) = width − 100, while y swings
        // around 60 % of the height by a sine whose (1 − t) factor damps it to zero, so the last
        // move at t = 1 lands exactly on the release point.
        for (int i = 1; i <= 24; ++i) {
            const double t = i / 24.0;
            const QPointF p(60 + t * (pad->width() - 160), pad->height() * (0.6 - 0.35 * std::sin(t * 6.283) * (1 - t)));
            QTest::mouseMove(window.get(), pad->mapToScene(p).toPoint());
        }
        // Moving alone does not sign; only the release completes the stroke.
        QVERIFY(!state->isSigned());
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, pad->mapToScene(QPointF(pad->width() - 100, pad->height() * 0.6)).toPoint());
        QVERIFY(pad->hasCompletedStroke());
        QVERIFY(state->isSigned());
        QCOMPARE(buttonFill(submit), QColor(0xFF00C853));
        QCOMPARE(labelColour(submit), palette.textScanner);
        // Of the press, 24 moves and release, at least 20 points must survive in the first stroke.
        QVERIFY(pad->strokes().first().size() >= 20);
        // QUORVEL_SCREENSHOT_DIR chooses where pictures go; without it they land in the system
        // temp directory, which mkpath creates if needed.
        const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        const QString shot = dir + QStringLiteral("/signature-overlay-signed-light.png");
        QVERIFY(window->grabWindow().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));

        // Submit moves on to the optional agreement, whose second button rejects.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(submit));
        // Submitting the signed required agreement records one answer and clears the pad for the
        // next agreement.
        QCOMPARE(state->answerCount(), 1);
        QCOMPARE(state->displayName(), QStringLiteral("Fotoerlaubnis"));
        QCOMPARE(label(decline), QStringLiteral("Ablehnen"));
        QVERIFY(!state->isSigned());
        QCOMPARE(buttonFill(submit), palette.backgroundCheckInButton);
        // Declining the last agreement ends the list, so the overlay emits submitted once, with
        // both answers in display order.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(decline));
        QCOMPARE(submitted.size(), 1);
        const QList<AgreementResult> results = submitted.first().first().value<AgreementAnswers>().items;
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).id, QStringLiteral("rules"));
        QCOMPARE(results.at(0).status, AgreementStatus::CONFIRMED);
        // value_or turns a missing signature into an empty string, which fails the prefix check.
        QVERIFY(results.at(0).signature.value_or(QString()).startsWith(QLatin1String("data:image/png;base64,")));
        QCOMPARE(results.at(1).id, QStringLiteral("photo"));
        QCOMPARE(results.at(1).status, AgreementStatus::DECLINED);
        QVERIFY(!results.at(1).signature);

        // Handed over, the overlay starts again at the first agreement; cancelling it tells the host.
        QCOMPARE(state->displayName(), QStringLiteral("Hausordnung"));
        // On the required agreement the second button cancels: canceled fires and no second
        // submission is emitted.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(decline));
        QCOMPARE(canceled.size(), 1);
        QCOMPARE(submitted.size(), 1);

        // The card follows the palette: the same overlay in the dark theme, for people to look at.
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        // QTRY_COMPARE polls until the card's colour matches the dark palette's overlay background
        // or the timeout runs out.
        QTRY_COMPARE(card->property("color").value<QColor>(), getIt<ThemeModel>().config().backgroundOverlay);
        QVERIFY(window->grabWindow().save(dir + QStringLiteral("/signature-overlay-dark.png")));

        // No agreements: an empty panel.
        overlay->setProperty("agreements", QVariant::fromValue(AgreementList()));
        QVERIFY(!state->hasCurrent());
        QVERIFY(!window->findChild<QQuickItem *>(QStringLiteral("signatureColumn"))->isVisible());
    }
};

QTEST_MAIN(TestSignatureOverlayUi)
#include "tst_signature_overlay_ui.moc"
