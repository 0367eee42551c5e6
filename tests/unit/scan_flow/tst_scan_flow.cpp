#include "base/owned_pause.h"
#include "base/scanner_text.h"
#include "di/locator.h"
#include "fake_scanner_service.h"
#include "modules/scanner/scan_flow_state.h"
#include "pages/check_in_page.h"
#include "pages/kiosk_page.h"
#include "recording_audio_player.h"
#include "recording_print_service.h"
#include "recording_wake_lock.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace {
FakeScannerService &scanner()
{
    return static_cast<FakeScannerService &>(getIt<ScanSubmitter>());
}

RecordingWakeLock &wakeLock()
{
    return static_cast<RecordingWakeLock &>(getIt<WakeLock>());
}

ScanResult success()
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-1");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.firstName = QStringLiteral("Anna");
    guest.lastName = QStringLiteral("Berger");
    result.guestInfo = guest;
    result.settings = ScannerSettings();
    return result;
}

ScanResult needsAgreements()
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-4");
    GuestInfo guest;
    Agreement house;
    house.id = QStringLiteral("a-house");
    guest.agreements = QList<Agreement>{house};
    result.guestInfo = guest;
    result.needsAgreements = true;
    return result;
}

using Screen = std::function<std::unique_ptr<ScanFlowState>()>;

// The station's services with the pipeline and the printer as doubles.
struct World
{
    World()
    {
        env.setupLocator();
        Locator::instance().replaceWith<ScanSubmitter>(std::make_unique<FakeScannerService>());
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        waitTask(getIt<DomainService>().setDomain(QStringLiteral("https://door.example.test/")));
        env.startLogging();
    }
    TestEnvironment env;
};

QStringList notices(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts.append(arguments.at(0).toString());
    return texts;
}
} // namespace

// Every case runs against the door and the kiosk: the flow is one, whichever screen shows it.
class TestScanFlow : public QObject
{
    Q_OBJECT
private:
    void screens()
    {
        QTest::addColumn<Screen>("screen");
        QTest::newRow("door") << Screen([] { return std::unique_ptr<ScanFlowState>(new CheckInPageState); });
        QTest::newRow("kiosk") << Screen([] {
            auto kiosk = std::make_unique<KioskPageState>();
            // The cards stay up for the whole case; a shown card's operation ends when it returns.
            kiosk->setReturnDelays(std::chrono::seconds(3), std::chrono::seconds(3));
            return std::unique_ptr<ScanFlowState>(std::move(kiosk));
        });
    }

private Q_SLOTS:
    void submissions_data()
    {
        screens();
    }
    // What the field submits: the scanner text rule, the refusal of a code over the limit, the
    // duplicate rule, and a camera frame's first code.
    void submissions()
    {
        QFETCH(Screen, screen);
        World world;
        std::unique_ptr<ScanFlowState> page = screen();
        QSignalSpy noticeSpy(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);

        // A scanner's identifier and its CR and GS go; the code reaches the pipeline clean.
        scanner().answers = {success()};
        page->submitScannerText(QStringLiteral("]Q1QV-SINGLE\x1D" "0001\r"));
        QTRY_VERIFY(page->overlay() == ScannerOverlay::Kind::Success);
        QCOMPARE(scanner().calls.size(), 1);
        QCOMPARE(scanner().calls.first().text, QStringLiteral("QV-SINGLE0001"));
        QCOMPARE(page->lastScannerInput(), QStringLiteral("QV-SINGLE0001"));

        // The same code again: a notice, nothing sent, the card stays.
        page->submitScannerText(QStringLiteral("QV-SINGLE0001"));
        QCOMPARE(scanner().calls.size(), 1);
        QCOMPARE(notices(noticeSpy), QStringList{QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED")});
        QVERIFY(page->overlay() == ScannerOverlay::Kind::Success);
        QCOMPARE(page->inputText(), QString());

        // Over the limit: refused with an error notice, the field emptied, nothing sent.
        page->setInputText(QString(ScannerText::maxLength + 1, QLatin1Char('A')));
        page->submitScannerText(QString(ScannerText::maxLength + 1, QLatin1Char('A')));
        QCOMPARE(scanner().calls.size(), 1);
        QCOMPARE(notices(noticeSpy).last(), QStringLiteral("SCANNER.CODE_TOO_LONG"));
        QCOMPARE(page->inputText(), QString());
        // The longest code there is still goes.
        scanner().answers = {success()};
        page->submitScannerText(QString(ScannerText::maxLength, QLatin1Char('B')));
        QCOMPARE(scanner().calls.size(), 2);

        // Nothing but what a scanner adds: not submitted at all.
        page->submitScannerText(QStringLiteral("]C0\r\n"));
        QCOMPARE(scanner().calls.size(), 2);

        // The camera's first code is submitted as typed.
        scanner().answers = {success()};
        page->detections()->add(CameraDetection::of({QStringLiteral("QV-CAM-1"), QStringLiteral("QV-CAM-2")}));
        QCOMPARE(scanner().calls.size(), 3);
        QCOMPARE(scanner().calls.last().text, QStringLiteral("QV-CAM-1"));
        QTRY_VERIFY(page->overlay() == ScannerOverlay::Kind::Success);
    }

    void agreementsGoWithTheirCode_data()
    {
        screens();
    }
    // The answers go out with the code they were asked for, once, whatever was scanned while the
    // signature card was up.
    void agreementsGoWithTheirCode()
    {
        QFETCH(Screen, screen);
        World world;
        std::unique_ptr<ScanFlowState> page = screen();
        scanner().answers = {needsAgreements(), success(), success()};
        waitTask(page->onScanSubmitted(QStringLiteral("QV-AGREE-0004")));
        QVERIFY(page->overlay() == ScannerOverlay::Kind::Signature);
        QCOMPARE(page->pendingAgreementCode(), QStringLiteral("QV-AGREE-0004"));
        QCOMPARE(page->agreements().size(), 1);
        QCOMPARE(playedSounds(), QStringList{QStringLiteral("error")});

        // A second guest's code is on its way while the first one signs.
        scanner().holding = true;
        QCoro::Task<void> second = page->onScanSubmitted(QStringLiteral("QV-OTHER-0009"));
        scanner().holding = false;

        AgreementResult answer;
        answer.id = QStringLiteral("a-house");
        answer.status = AgreementStatus::CONFIRMED;
        answer.signature = QStringLiteral("data:image/png;base64,AAAA");
        page->submitAgreements(AgreementAnswers{{answer}});
        page->submitAgreements(AgreementAnswers{{answer}});
        QTRY_VERIFY(page->overlay() == ScannerOverlay::Kind::Success);
        QCOMPARE(scanner().calls.size(), 3);
        QCOMPARE(scanner().calls.at(2).text, QStringLiteral("QV-AGREE-0004"));
        QVERIFY(scanner().calls.at(2).agreements);
        QCOMPARE(scanner().calls.at(2).agreements->size(), 1);
        QVERIFY(page->pendingAgreementCode().isEmpty());
        QVERIFY(page->agreements().isEmpty());
        scanner().release();
        waitTask(std::move(second));
        QCOMPARE(scanner().calls.size(), 3);

        // Cancelling starts over: the code may be scanned again.
        scanner().answers = {needsAgreements()};
        waitTask(page->onScanSubmitted(QStringLiteral("QV-AGREE-0005")));
        page->onAgreementsCanceled();
        QVERIFY(page->overlay() == ScannerOverlay::Kind::Default);
        QVERIFY(page->pendingAgreementCode().isEmpty());
        QCOMPARE(page->lastScannerInput(), QString());
    }

    void wakeLockHeldWhileShown_data()
    {
        QTest::addColumn<Screen>("first");
        QTest::addColumn<Screen>("next");
        const Screen door([] { return std::unique_ptr<ScanFlowState>(new CheckInPageState); });
        const Screen kiosk([] { return std::unique_ptr<ScanFlowState>(new KioskPageState); });
        QTest::newRow("door to kiosk") << door << kiosk;
        QTest::newRow("kiosk to door") << kiosk << door;
        QTest::newRow("door to door") << door << door;
    }
    // The screen stays on while a scanning screen is shown. The router builds the next screen
    // before it takes the last one down, so the last one's end must not switch the screen off.
    void wakeLockHeldWhileShown()
    {
        QFETCH(Screen, first);
        QFETCH(Screen, next);
        World world;
        std::unique_ptr<ScanFlowState> shown = first();
        shown->enableWakeLock();
        QVERIFY(wakeLock().enabled);

        std::unique_ptr<ScanFlowState> following = next();
        following->enableWakeLock();
        shown.reset();
        QVERIFY(wakeLock().enabled);
        QCOMPARE(wakeLock().calls, QStringList{QStringLiteral("enable")});

        // A screen on top let the lock go: showing the scanning screen again takes it back.
        wakeLock().disable();
        following->enableWakeLock();
        QVERIFY(wakeLock().enabled);

        following.reset();
        QVERIFY(!wakeLock().enabled);
    }
    // A pause belongs to its screen: it ends with the time, or at once when the screen goes, so a
    // screen taken down while a card is up leaves no flow waiting for ever (and no frame behind).
    void pauseEndsWithItsOwner()
    {
        struct Flow
        {
            std::optional<bool> ended;
            std::shared_ptr<int> held = std::make_shared<int>(0);
        };
        auto wait = [](QObject *owner, std::chrono::milliseconds time, Flow &flow, std::shared_ptr<int> held) -> QCoro::Task<void> {
            // A local, gone when the flow ends rather than when its task is.
            const std::shared_ptr<int> kept = std::move(held);
            flow.ended = co_await pauseFor(owner, time);
        };

        auto owner = std::make_unique<QObject>();
        Flow timed;
        QCoro::Task<void> first = wait(owner.get(), std::chrono::milliseconds(20), timed, timed.held);
        QVERIFY(!timed.ended);
        QTRY_COMPARE(timed.ended, std::optional<bool>(true));
        QCOMPARE(timed.held.use_count(), 1);

        Flow cut;
        QCoro::Task<void> second = wait(owner.get(), std::chrono::hours(1), cut, cut.held);
        QCOMPARE(cut.held.use_count(), 2);
        owner.reset();
        QCOMPARE(cut.ended, std::optional<bool>(false));
        QCOMPARE(cut.held.use_count(), 1);

        // An owner already gone: no pause at all.
        Flow none;
        QCoro::Task<void> third = wait(nullptr, std::chrono::hours(1), none, none.held);
        QCOMPARE(none.ended, std::optional<bool>(false));
    }
};

QTEST_MAIN(TestScanFlow)
#include "tst_scan_flow.moc"
