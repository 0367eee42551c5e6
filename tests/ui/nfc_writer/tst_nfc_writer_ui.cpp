/*
 * Runs the NFC writer page with the German translation table, once in the light theme and once in
 * the dark, against a fake guest lookup and a fake NFC facility found through the locator. The
 * desk test follows one staff session in a fixed order. It covers the waiting panel and a code
 * typed by a hand-held scanner, then the success panel, starting a write, a written card, a card
 * pulled too early, a second press that cancels, an unknown code and the reset. The fakes keep
 * state across these steps: the lookup's queued answers and the list of codes it received, and the
 * facility's session count. Each step relies on the one before it.
 */
#include "base/codecs.h"
#include "di/locator.h"
#include "fake_guest_lookup.h"
#include "fake_nfc_facility.h"
#include "pages/nfc_writer_page.h"
#include "qml_window.h"
#include "services/hardware/nfc_service.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"
#include "test_environment.h"

#include <QFile>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
using Kind = ScannerOverlay::Kind;

FakeGuestLookup &lookup()
{
    // The cast is valid only after World has swapped a FakeGuestLookup into the locator.
    return static_cast<FakeGuestLookup &>(getIt<GuestLookup>());
}

FakeNfcFacility &facility()
{
    // The cast assumes that the NfcFacility in the locator is a FakeNfcFacility.
    return static_cast<FakeNfcFacility &>(getIt<NfcFacility>());
}

GuestInfo anna()
{
    GuestInfo guest;
    // This id reappears in the text written to the card, and the first name reappears in the
    // outcome message.
    guest.visitorId = QStringLiteral("4711");
    guest.firstName = QStringLiteral("Anna");
    guest.email = QStringLiteral("anna.berger@example.test");
    return guest;
}

struct World
{
    explicit World(bool dark)
    {
        // The locator must exist before the fake is swapped in and before any service is fetched
        // through getIt.
        env.setupLocator();
        Locator::instance().replaceWith<GuestLookup>(std::make_unique<FakeGuestLookup>());
        QFile table(QStringLiteral(QUORVEL_SOURCE_DIR "/server/data/translations/de.json"));
        // If the table file cannot be opened, no table is set, and the German text comparisons
        // below fail instead of the test stopping here.
        if (table.open(QIODevice::ReadOnly))
            getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), parseJson(QString::fromUtf8(table.readAll())));
        getIt<ThemeModel>().setThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    TestEnvironment env;
};

struct Screen : QmlWindow
{
    Screen()
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 1024; height: 768; visible: true; color: Theme.palette.background\n"
                    "NfcWriterPage { anchors.fill: parent } }",
                    QStringLiteral("nfc-writer-test.qml"))
    {
    }
    // Null if the page created no NfcWriterPageState; the test checks for that.
    NfcWriterPageState *state() const { return view()->findChild<NfcWriterPageState *>(); }
    // Searches only inside the named overlay, so children that share a name, such as resetButton
    // in several overlays, are told apart.
    QQuickItem *in(const char *overlay, const char *name) const { return findItemDeep(find(overlay), QString::fromLatin1(name)); }
    void scan(const QString &code) const
    {
        type(code);
        // Return ends the code, as a hand-held scanner ends its typed input.
        QTest::keyClick(view(), Qt::Key_Return);
    }
    // The panel of that box has slid all the way up.
    bool risen(const char *box) const
    {
        QQuickItem *item = find(box);
        // Exact equality holds only once the slide has finished, which is why callers poll with
        // QTRY_VERIFY.
        return item->height() == item->property("openHeight").toReal();
    }
};

QString text(QQuickItem *item)
{
    // An empty string for a missing item lets QCOMPARE report a mismatch instead of dereferencing
    // null.
    return item ? item->property("text").toString() : QString();
}
} // namespace

class TestNfcWriterUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The writer as staff use it at a desk without a camera: codes from the hand-held scanner,
    // the write button pressed twice, an unknown code and its reset; in both themes.
    void desk_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void desk()
    {
        QFETCH(bool, dark);
        World world(dark);
        const QString theme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // Taken after World set this row's theme, so the colours compared below match the row.
        const StyleConfig palette = getIt<ThemeModel>().config();
        Screen screen;
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        NfcWriterPageState *writer = screen.state();
        QVERIFY(writer);
        QQuickItem *field = screen.find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        // Key clicks reach the field only while it has active focus, so every scan waits for this.
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_VERIFY(screen.risen("defaultBox"));
        QCOMPARE(text(screen.in("defaultOverlay", "title")), QStringLiteral("Gast QR Code scannen"));
        QCOMPARE(text(screen.in("defaultOverlay", "subtitle")), QStringLiteral("um NFC zu beschreiben"));
        // No camera here: the field alone takes codes.
        QVERIFY(!screen.find("camera")->isVisible());
        QVERIFY(screen.find("scanSymbol")->isVisible());
        QVERIFY(!screen.find("backgroundText")->isVisible());
        // save() returns an empty path when the grab fails.
        QVERIFY(!screen.save(QStringLiteral("nfc-writer-default") + theme).isEmpty());

        // A code from the hand-held scanner is handled like a capture.
        lookup().answers = {anna()};
        screen.scan(QStringLiteral("QV-SINGLE-0001"));
        QTRY_COMPARE(writer->overlay(), Kind::Success);
        QCOMPARE(lookup().texts, QStringList{QStringLiteral("QV-SINGLE-0001")});
        QTRY_VERIFY(screen.risen("successBox"));
        // The waiting box collapses to zero height while the success box is up.
        QCOMPARE(screen.find("defaultBox")->height(), 0.0);
        QCOMPARE(text(screen.in("successOverlay", "mail")), QStringLiteral("anna.berger@example.test"));
        QCOMPARE(text(screen.in("successOverlay", "writeLabel")), QStringLiteral("NFC beschreiben"));
        QCOMPARE(screen.in("successOverlay", "writeLabel")->property("color").value<QColor>(), palette.secondaryColor);
        QCOMPARE(text(screen.in("successOverlay", "resetButton")), QStringLiteral("Weiter"));
        // The field is emptied after a scan, so the next code does not append to the last one.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(field->hasActiveFocus());
        QVERIFY(!screen.save(QStringLiteral("nfc-writer-success") + theme).isEmpty());

        // Write: the session opens for the guest's card text, the button turns green, and the
        // field keeps the keys.
        screen.click(screen.in("successOverlay", "writeButton"));
        QTRY_VERIFY(writer->writing());
        QCOMPARE(facility().sessionsStarted, 1);
        QCOMPARE(screen.in("successOverlay", "writeSymbol")->property("color").value<QColor>(), palette.accentColor);
        QCOMPARE(screen.in("successOverlay", "writeLabel")->property("color").value<QColor>(), palette.accentColor);
        QVERIFY(field->hasActiveFocus());
        QVERIFY(!screen.in("successOverlay", "outcome")->isVisible());
        QVERIFY(!screen.save(QStringLiteral("nfc-writer-writing") + theme).isEmpty());

        // The card is written: the panel says so with the guest's name, the button waits again.
        FakeNfcFacility::Card card;
        // present() returns no task when no session was waiting for a card, hence the check that
        // one came back.
        std::optional<QCoro::Task<void>> handled = facility().present(card);
        QVERIFY(handled);
        // The exact text record written for visitor 4711.
        QCOMPARE(card.written, QByteArrayList{NfcService::textMessage(QStringLiteral("quorvel;4711;0;0"))});
        QTRY_VERIFY(!writer->writing());
        QTRY_VERIFY(screen.in("successOverlay", "outcome")->isVisible());
        QCOMPARE(text(screen.in("successOverlay", "outcomeText")), QStringLiteral("Karte für Anna geschrieben"));
        QCOMPARE(screen.in("successOverlay", "outcomeIcon")->property("name").toString(), QStringLiteral("check_circle"));
        QCOMPARE(screen.in("successOverlay", "writeLabel")->property("color").value<QColor>(), palette.secondaryColor);
        QVERIFY(!screen.save(QStringLiteral("nfc-writer-written") + theme).isEmpty());

        // The next card is taken away too early: the panel says so, nothing else changes.
        screen.click(screen.in("successOverlay", "writeButton"));
        QTRY_VERIFY(writer->writing());
        QVERIFY(!screen.in("successOverlay", "outcome")->isVisible());
        FakeNfcFacility::Card pulled;
        // The fake's write fails with this reason, and the panel shows its own warning text rather
        // than the reason.
        pulled.failWrite = QStringLiteral("card removed");
        handled = facility().present(pulled);
        QVERIFY(handled);
        QTRY_VERIFY(!writer->writing());
        QCOMPARE(text(screen.in("successOverlay", "outcomeText")), QStringLiteral("Karte zu früh entfernt: bitte erneut beschreiben"));
        QCOMPARE(screen.in("successOverlay", "outcomeIcon")->property("name").toString(), QStringLiteral("warning"));
        QVERIFY(!screen.save(QStringLiteral("nfc-writer-lost") + theme).isEmpty());

        // Pressed twice: back to the waiting panel.
        screen.click(screen.in("successOverlay", "writeButton"));
        QTRY_VERIFY(writer->writing());
        // A second press while the session is open cancels it and returns to the waiting panel.
        screen.click(screen.in("successOverlay", "writeButton"));
        QTRY_COMPARE(writer->overlay(), Kind::Default);
        QVERIFY(!writer->writing());
        QTRY_VERIFY(screen.risen("defaultBox"));

        // An unknown code: the failure panel with the one text, the hint at the top.
        lookup().answers = {QStringLiteral("Zu diesem Code gibt es keinen Gast.")};
        screen.scan(QStringLiteral("NOPE"));
        QTRY_COMPARE(writer->overlay(), Kind::Failure);
        QTRY_VERIFY(screen.risen("failureBox"));
        QCOMPARE(text(screen.in("failureOverlay", "message")), QStringLiteral("Fehler: Kein Gast für diesen QR Code gefunden"));
        QVERIFY(screen.find("backgroundText")->isVisible());
        QCOMPARE(text(screen.find("backgroundText")), QStringLiteral("Bitte prüfen und erneut scannen"));
        // No guest is known after a failed lookup, so there is nothing to show details for.
        QVERIFY(!screen.in("failureOverlay", "detailsButton")->isVisible());
        QVERIFY(!screen.save(QStringLiteral("nfc-writer-failure") + theme).isEmpty());

        screen.click(screen.in("failureOverlay", "resetButton"));
        QTRY_COMPARE(writer->overlay(), Kind::Default);
        QTRY_VERIFY(field->hasActiveFocus());
        screen.scan(QStringLiteral("QV-NEXT"));
        // Three codes have been looked up: QV-SINGLE-0001, NOPE and QV-NEXT. The write steps look
        // nothing up.
        QTRY_COMPARE(lookup().texts.size(), 3);
    }
};

QTEST_MAIN(TestNfcWriterUi)
#include "tst_nfc_writer_ui.moc"
