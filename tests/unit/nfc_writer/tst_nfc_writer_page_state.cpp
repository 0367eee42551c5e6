#include "base/scanner_text.h"
#include "di/locator.h"
#include "fake_guest_lookup.h"
#include "fake_nfc_facility.h"
#include "modules/nfc/nfc_writer_view.h"
#include "modules/scanner/detection_stream.h"
#include "pages/nfc_writer_page.h"
#include "services/hardware/nfc_service.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace {
using Kind = ScannerOverlay::Kind;

FakeGuestLookup &lookup()
{
    return static_cast<FakeGuestLookup &>(getIt<GuestLookup>());
}

FakeNfcFacility &facility()
{
    return static_cast<FakeNfcFacility &>(getIt<NfcFacility>());
}

GuestInfo guest(const QString &visitorId, std::optional<QString> email = std::nullopt)
{
    GuestInfo info;
    if (!visitorId.isEmpty())
        info.visitorId = visitorId;
    info.firstName = QStringLiteral("Anna");
    info.email = std::move(email);
    return info;
}

CameraDetection cameraFrame(const QString &code)
{
    return CameraDetection::of({code});
}

// The page's world: the station's services, the guest lookup as a double, the scriptable NFC
// facility of the test environment.
struct World
{
    World()
    {
        env.setupLocator();
        Locator::instance().replaceWith<GuestLookup>(std::make_unique<FakeGuestLookup>());
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        env.startLogging();
    }
    TestEnvironment env;
};

// Every panel the page shows, in order, from the moment it is made.
struct OverlayTrail
{
    explicit OverlayTrail(NfcWriterPageState &page)
    {
        QObject::connect(&page, &NfcWriterPageState::overlayChanged, &page, [this, &page] { kinds.append(page.overlay()); });
    }
    QList<Kind> kinds;
};

// The pause after the page opens has passed and the waiting panel is up.
void waitForWaitingPanel(NfcWriterPageState &page)
{
    QSignalSpy camera(&page, &NfcWriterPageState::cameraShownChanged);
    if (!page.cameraShown())
        QVERIFY(camera.wait());
    QCOMPARE(page.overlay(), Kind::Default);
}

// A found guest on the success panel with an open card session.
void foundAndWriting(NfcWriterPageState &page, const QString &visitorId)
{
    lookup().answers = {guest(visitorId)};
    waitTask(page.onQRCodeDetected(QStringLiteral("QV-") + visitorId));
    QCOMPARE(page.overlay(), Kind::Success);
    waitTask(page.onWritePressed());
    QVERIFY(page.writing());
    QVERIFY(facility().sessionOpen);
}
} // namespace

class TestNfcWriterPageState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The page opens with nothing up; after the pause the camera and the waiting panel.
    void opening()
    {
        World world;
        NfcWriterPageState page;
        QCOMPARE(page.overlay(), Kind::None);
        QVERIFY(!page.cameraShown());
        QVERIFY(!page.writing());
        QCOMPARE(page.errorText(), QString());
        waitForWaitingPanel(page);
        QVERIFY(page.cameraShown());
        QVERIFY(logText().contains(QStringLiteral("[NfcWriterPage]: initState()")));
    }

    // What one capture shows, from the camera and from the hand-held scanner alike: a guest
    // gives the success panel alone with the address; any failure the one fixed text.
    void captures_data()
    {
        QTest::addColumn<FakeGuestLookup::Answer>("answer");
        QTest::addColumn<Kind>("shown");
        QTest::addColumn<QString>("mailText");
        QTest::addColumn<QString>("errorText");
        const QString none = NfcWriterView::noMail;
        const QString notFound = NfcWriterPageState::notFoundText;
        QTest::newRow("guest with mail") << FakeGuestLookup::Answer(guest("4711", QStringLiteral("anna@example.test"))) << Kind::Success
                                         << QStringLiteral("anna@example.test") << QString();
        QTest::newRow("guest without mail") << FakeGuestLookup::Answer(guest("4711")) << Kind::Success << none << QString();
        QTest::newRow("guest with empty mail") << FakeGuestLookup::Answer(guest("4711", QString())) << Kind::Success << none << QString();
        QTest::newRow("markup in the mail is data")
            << FakeGuestLookup::Answer(guest("4711", QStringLiteral("<b>x</b>@example.test"))) << Kind::Success
            << QStringLiteral("<b>x</b>@example.test") << QString();
        QTest::newRow("no guest") << FakeGuestLookup::Answer(QStringLiteral("Zu diesem Code gibt es keinen Gast.")) << Kind::Failure << none
                                  << notFound;
        QTest::newRow("expired sign-in") << FakeGuestLookup::Answer(QStringLiteral("SCANNER.ERROR.INVALID_TOKEN")) << Kind::Failure << none
                                         << notFound;
        QTest::newRow("record without visitor id") << FakeGuestLookup::Answer(guest(QString(), QStringLiteral("a@example.test")))
                                                   << Kind::Failure << none << notFound;
    }
    void captures()
    {
        QFETCH(FakeGuestLookup::Answer, answer);
        QFETCH(Kind, shown);
        QFETCH(QString, mailText);
        QFETCH(QString, errorText);
        const QString code = QStringLiteral("QV-SINGLE-0001");
        const std::function<void(NfcWriterPageState &)> sources[] = {
            [&](NfcWriterPageState &page) { page.detections()->add(cameraFrame(code)); },
            [&](NfcWriterPageState &page) { waitTask(page.onScanSubmitted(code)); },
        };
        for (const auto &capture : sources) {
            World world;
            NfcWriterPageState page;
            waitForWaitingPanel(page);
            lookup().answers = {answer};
            capture(page);
            QTRY_COMPARE(page.overlay(), shown);
            QCOMPARE(lookup().texts, QStringList{code});
            QCOMPARE(page.errorText(), errorText);
            QCOMPARE(page.view().mailText, mailText);
            QVERIFY(!page.writing());
            QVERIFY(logText().contains(QStringLiteral("onQRCodeDetected(): ") + code));
            // The reason stays in the log.
            if (shown == Kind::Failure)
                QVERIFY(logText().contains(QStringLiteral("onQRCodeDetected(): Error: ")));
        }
    }

    // The hand-held scanner's Enter: the field empties and keeps the keys; an empty Enter asks
    // nobody.
    void handHeldScanner()
    {
        World world;
        NfcWriterPageState page;
        QSignalSpy focus(&page, &NfcWriterPageState::focusRequested);
        page.setInputText(QStringLiteral("QV-SINGLE-0001"));
        lookup().answers = {guest("4711")};
        waitTask(page.onScanSubmitted(QStringLiteral("QV-SINGLE-0001")));
        QCOMPARE(page.overlay(), Kind::Success);
        QCOMPARE(page.inputText(), QString());
        QVERIFY(focus.count() >= 1);

        waitTask(page.onScanSubmitted(QString()));
        QCOMPARE(lookup().texts.size(), 1);
        QCOMPARE(page.overlay(), Kind::Success);
    }

    // The write button opens a session that writes the guest's card text as a Text record; the
    // button turns accent green while the session is open.
    void writeButton()
    {
        World world;
        NfcWriterPageState page;
        const StyleConfig palette = getIt<ThemeModel>().config();
        lookup().answers = {guest("A-17")};
        waitTask(page.onQRCodeDetected(QStringLiteral("QV-A-17")));
        QCOMPARE(page.view().writeColor, palette.secondaryColor);
        QCOMPARE(facility().sessionsStarted, 0);

        waitTask(page.onWritePressed());
        QVERIFY(page.writing());
        QCOMPARE(page.view().writeColor, palette.accentColor);
        QCOMPARE(page.overlay(), Kind::Success);
        QCOMPARE(facility().sessionsStarted, 1);
        QVERIFY(logText().contains(QStringLiteral("writeToNFC(): guestId: A-17")));

        FakeNfcFacility::Card card;
        std::optional<QCoro::Task<void>> handled = facility().present(card);
        QVERIFY(handled);
        waitTask(std::move(*handled));
        QCOMPARE(card.written, QByteArrayList{NfcService::textMessage(QStringLiteral("quorvel;A-17;0;0"))});
        QVERIFY(!facility().sessionOpen);
    }

    // However the session ends with a card, the panel says how, in a line staff read at a glance,
    // and the write button is back to waiting; pressing it again starts afresh.
    void sessionEndShowsOutcome_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("failWrite");
        QTest::addColumn<bool>("readerGone");
        QTest::addColumn<NfcWriterPageState::Outcome>("outcome");
        QTest::addColumn<QString>("text");
        using O = NfcWriterPageState::Outcome;
        using P = NfcCardProblem;
        QTest::newRow("written") << true << int(P::None) << 492 << QString() << false << O::Written << "Karte für Anna Muster geschrieben";
        QTest::newRow("locked") << false << int(P::Locked) << 492 << QString() << false << O::Refused << "Karte abgelehnt: gesperrt";
        QTest::newRow("password protected") << false << int(P::PasswordProtected) << 492 << QString() << false << O::Refused
                                            << "Karte abgelehnt: mit Passwort geschützt";
        QTest::newRow("not a card it can write") << false << int(P::NotSupported) << 492 << QString() << false << O::Refused
                                                 << "Karte abgelehnt: keine beschreibbare NFC-Karte";
        QTest::newRow("too small") << true << int(P::None) << 16 << QString() << false << O::Refused << "Karte abgelehnt: zu wenig Speicher";
        QTest::newRow("taken away too early") << true << int(P::Lost) << 492 << "card removed" << false << O::Lost
                                              << "Karte zu früh entfernt: bitte erneut beschreiben";
        QTest::newRow("reader gone") << true << int(P::None) << 492 << QString() << true << O::ReaderGone << "Kartenleser nicht erreichbar";
    }
    void sessionEndShowsOutcome()
    {
        QFETCH(bool, writable);
        QFETCH(int, refusal);
        QFETCH(int, capacity);
        QFETCH(QString, failWrite);
        QFETCH(bool, readerGone);
        QFETCH(NfcWriterPageState::Outcome, outcome);
        QFETCH(QString, text);
        World world;
        NfcWriterPageState page;
        const StyleConfig palette = getIt<ThemeModel>().config();
        GuestInfo anna = guest("A-17");
        anna.lastName = QStringLiteral("Muster");
        lookup().answers = {anna};
        waitTask(page.onQRCodeDetected(QStringLiteral("QV-A-17")));
        waitTask(page.onWritePressed());
        QVERIFY(page.writing());
        QCOMPARE(page.outcome(), NfcWriterPageState::Outcome::None);

        QSignalSpy outcomeSignals(&page, &NfcWriterPageState::outcomeChanged);
        if (readerGone) {
            facility().endByItself();
        } else {
            FakeNfcFacility::Card card = FakeNfcFacility::Card::described(writable, NfcCardProblem(refusal), capacity, failWrite);
            std::optional<QCoro::Task<void>> handled = facility().present(card);
            QVERIFY(handled);
            waitTask(std::move(*handled));
        }
        QCOMPARE(page.outcome(), outcome);
        QCOMPARE(page.outcomeText(), text);
        QCOMPARE(outcomeSignals.size(), 1);
        QVERIFY(!page.writing());
        QCOMPARE(page.view().writeColor, palette.secondaryColor);
        QCOMPARE(page.overlay(), Kind::Success);

        waitTask(page.onWritePressed());
        QVERIFY(page.writing());
        QCOMPARE(page.outcome(), NfcWriterPageState::Outcome::None);
        QCOMPARE(page.outcomeText(), QString());
        QCOMPARE(facility().sessionsStarted, 2);
        QVERIFY(facility().sessionOpen);
    }

    // A session this screen already ended (write pressed twice, a new session opened) that
    // finishes late leaves the panel and the new session alone.
    void lateSessionLeavesPanelAlone()
    {
        World world;
        NfcWriterPageState page;
        waitForWaitingPanel(page);
        foundAndWriting(page, QStringLiteral("4711"));
        NfcFacility::TagHandler lateHandler = facility().handler();
        waitTask(page.onWritePressed());
        foundAndWriting(page, QStringLiteral("4711"));

        FakeNfcFacility::Card card;
        card.failWrite = QStringLiteral("card removed");
        waitTask(lateHandler(card));
        QVERIFY(page.writing());
        QCOMPARE(page.outcome(), NfcWriterPageState::Outcome::None);
        QVERIFY(facility().sessionOpen);
    }

    // Pressed again while the session is open: the session ends, the panels go down and the
    // waiting panel comes back after the pause.
    void writeButtonTwice()
    {
        World world;
        NfcWriterPageState page;
        waitForWaitingPanel(page);
        foundAndWriting(page, QStringLiteral("4711"));
        OverlayTrail trail(page);
        waitTask(page.onWritePressed());
        QCOMPARE(facility().stops, QStringList{QStringLiteral("stop")});
        QVERIFY(!facility().sessionOpen);
        QVERIFY(!page.writing());
        QCOMPARE(trail.kinds, (QList<Kind>{Kind::None, Kind::Default}));
        QCOMPARE(facility().sessionsStarted, 1);
        QVERIFY(logText().contains(QStringLiteral("[NfcWriterPage]: reset()")));
    }

    // Without NFC the button still marks the session as started; only the log says why nothing
    // happens.
    void writeWithoutNfc()
    {
        World world;
        facility().available = false;
        NfcWriterPageState page;
        lookup().answers = {guest("4711")};
        waitTask(page.onQRCodeDetected(QStringLiteral("QV-4711")));
        waitTask(page.onWritePressed());
        QVERIFY(page.writing());
        QCOMPARE(facility().sessionsStarted, 0);
        QVERIFY(logText().contains(QStringLiteral("writeToNfcTag(): exiting, nfc not supported on this device")));
    }

    // A reset keeps the guest but shows the waiting panel; success comes back only with a new
    // successful scan, a failed one gives the failure panel.
    void resetKeepsGuest()
    {
        World world;
        NfcWriterPageState page;
        waitForWaitingPanel(page);
        lookup().answers = {guest("4711", QStringLiteral("anna@example.test")), QStringLiteral("no guest"), guest("4712")};
        waitTask(page.onQRCodeDetected(QStringLiteral("QV-4711")));
        QCOMPARE(page.overlay(), Kind::Success);

        OverlayTrail trail(page);
        waitTask(page.reset());
        QCOMPARE(trail.kinds, (QList<Kind>{Kind::None, Kind::Default}));
        QVERIFY(page.guest());
        QCOMPARE(page.guest()->visitorId, QStringLiteral("4711"));
        QVERIFY(page.cameraShown());

        waitTask(page.onQRCodeDetected(QStringLiteral("QV-NOPE")));
        QCOMPARE(page.overlay(), Kind::Failure);
        QCOMPARE(page.errorText(), NfcWriterPageState::notFoundText);
        waitTask(page.reset());
        QCOMPARE(page.overlay(), Kind::Default);
        QCOMPARE(page.errorText(), QString());

        waitTask(page.onQRCodeDetected(QStringLiteral("QV-4712")));
        QCOMPARE(page.overlay(), Kind::Success);
        QCOMPARE(page.guest()->visitorId, QStringLiteral("4712"));
        QCOMPARE(page.view().mailText, NfcWriterView::noMail);
    }

    // Whatever takes the guest off the success panel ends the open session, so a card held
    // afterwards is not written with that guest.
    void sessionEndsWithItsGuest_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("reset button") << 0;
        QTest::newRow("another guest found") << 1;
        QTest::newRow("next code has no guest") << 2;
        QTest::newRow("screen closed") << 3;
    }
    void sessionEndsWithItsGuest()
    {
        QFETCH(int, action);
        World world;
        auto page = std::make_unique<NfcWriterPageState>();
        foundAndWriting(*page, QStringLiteral("4711"));
        switch (action) {
        case 0:
            waitTask(page->reset());
            break;
        case 1:
            lookup().answers = {guest("4712")};
            waitTask(page->onQRCodeDetected(QStringLiteral("QV-4712")));
            QCOMPARE(page->overlay(), Kind::Success);
            break;
        case 2:
            lookup().answers = {QStringLiteral("no guest")};
            waitTask(page->onQRCodeDetected(QStringLiteral("QV-NOPE")));
            QCOMPARE(page->overlay(), Kind::Failure);
            break;
        case 3:
            page.reset();
            break;
        }
        QTRY_VERIFY(!facility().sessionOpen);
        QCOMPARE(facility().stops, QStringList{QStringLiteral("stop")});
        if (page)
            QVERIFY(!page->writing());
        FakeNfcFacility::Card card;
        QVERIFY(!facility().present(card));
        QVERIFY(card.written.isEmpty());
    }

    // The camera reports a code in view several times a second: it counts once until another
    // code comes or the panel is reset, so the server is asked once and the write button stays.
    void cameraRepeats()
    {
        World world;
        NfcWriterPageState page;
        lookup().answers = {guest("4711"), guest("4712"), guest("4711"), guest("4711")};
        page.detections()->add(cameraFrame(QStringLiteral("QV-4711")));
        QTRY_COMPARE(page.overlay(), Kind::Success);
        waitTask(page.onWritePressed());
        page.detections()->add(cameraFrame(QStringLiteral("QV-4711")));
        page.detections()->add(cameraFrame(QStringLiteral("QV-4711")));
        QCOMPARE(lookup().texts, QStringList{QStringLiteral("QV-4711")});
        QVERIFY(page.writing());

        page.detections()->add(cameraFrame(QStringLiteral("QV-4712")));
        page.detections()->add(cameraFrame(QStringLiteral("QV-4711")));
        QTRY_COMPARE(lookup().texts.size(), 3);
        waitTask(page.reset());
        page.detections()->add(cameraFrame(QStringLiteral("QV-4711")));
        QTRY_COMPARE(lookup().texts.size(), 4);
        QCOMPARE(lookup().texts, (QStringList{QStringLiteral("QV-4711"), QStringLiteral("QV-4712"), QStringLiteral("QV-4711"),
                                              QStringLiteral("QV-4711")}));
    }

    // An answer that arrives during the pause after a reset stays up: the waiting panel does not
    // cover it when the pause ends.
    void answerDuringResetPause()
    {
        World world;
        NfcWriterPageState page;
        waitForWaitingPanel(page);
        lookup().holding = true;
        lookup().answers = {guest("4711")};
        page.submit(QStringLiteral("QV-4711"));
        QCoro::Task<void> resetting = page.reset();
        QCOMPARE(page.overlay(), Kind::None);
        lookup().release();
        QTRY_COMPARE(page.overlay(), Kind::Success);
        waitTask(std::move(resetting));
        QCOMPARE(page.overlay(), Kind::Success);
    }

    // The scanner field takes codes as the door does: what a scanner adds goes, an over-long
    // code is refused with a notice, and a text of nothing but scanner additions is no scan.
    void scannerTextRule()
    {
        World world;
        NfcWriterPageState page;
        waitForWaitingPanel(page);
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        lookup().answers = {guest("4711")};
        page.submitScannerText(QStringLiteral("]Q1QV-4711\r\n"));
        QTRY_COMPARE(page.overlay(), Kind::Success);
        QCOMPARE(lookup().texts, QStringList{QStringLiteral("QV-4711")});
        QCOMPARE(page.inputText(), QString());

        page.submitScannerText(QString(ScannerText::maxLength + 1, QLatin1Char('7')));
        page.submitScannerText(QStringLiteral("]C0\x1D"));
        QCOMPARE(lookup().texts.size(), 1);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("SCANNER.CODE_TOO_LONG"));
        QCOMPARE(page.overlay(), Kind::Success);
    }

    // Back leads to the check-in screen as the only screen.
    void backButton()
    {
        World world;
        NfcWriterPageState page;
        QSignalSpy replaces(&getIt<NavigationService>(), &NavigationService::replaceAllRequested);
        page.onBackPressed();
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces.first().at(0).toString(), QStringLiteral("/"));
    }

    // The success panel's texts and colours, decided from the guest and the session.
    void view_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("mailText");
        QTest::addColumn<bool>("accent");
        QTest::newRow("mail, idle") << std::optional<QString>(QStringLiteral("a@example.test")) << false << "a@example.test" << false;
        QTest::newRow("mail, writing") << std::optional<QString>(QStringLiteral("a@example.test")) << true << "a@example.test" << true;
        QTest::newRow("no mail") << std::optional<QString>() << false << "Keine Mail" << false;
        QTest::newRow("empty mail, writing") << std::optional<QString>(QString()) << true << "Keine Mail" << true;
    }
    void view()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(bool, writing);
        QFETCH(QString, mailText);
        QFETCH(bool, accent);
        StyleConfig palette;
        palette.accentColor = QColor(0x00, 0xc8, 0x53);
        palette.secondaryColor = QColor(0x75, 0x75, 0x75);
        const NfcWriterView view = NfcWriterView::build(guest("4711", email), writing, palette);
        QCOMPARE(view.mailText, mailText);
        QCOMPARE(view.writeColor, accent ? palette.accentColor : palette.secondaryColor);
    }
};

QTEST_MAIN(TestNfcWriterPageState)
#include "tst_nfc_writer_page_state.moc"
