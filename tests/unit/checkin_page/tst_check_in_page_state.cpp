/*
 * Tests the check-in page's state. A scan text goes to a fake scan submitter whose queued answers
 * decide the outcome. The page then moves between the default, failure, success and signature
 * overlays, plays sounds, raises notices, prints labels and asks for navigation. Every test builds
 * a World, which sets up the locator, swaps in doubles for the scan submitter and document
 * printer, stores a domain and starts logging; the helpers reach those doubles through getIt by
 * downcasting. Scans are either awaited with waitTask or started with submit and followed by QTRY
 * checks and fixed waits, because overlays change in timed steps.
 */
#include "di/locator.h"
#include "fake_scanner_service.h"
#include "memory_key_value_store.h"
#include "modules/scanner/detection_stream.h"
#include "pages/check_in_page.h"
#include "recording_audio_player.h"
#include "recording_print_service.h"
#include "recording_wake_lock.h"
#include "services/hardware/feedback_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
const QString domain = QStringLiteral("https://door.example.test/");

FakeScannerService &scanner()
{
    // Valid only after World has replaced ScanSubmitter with a FakeScannerService, since
    // static_cast does no runtime check.
    return static_cast<FakeScannerService &>(getIt<ScanSubmitter>());
}

RecordingPrintService &printer()
{
    // Valid only after World has replaced DocumentPrinter with a RecordingPrintService.
    return static_cast<RecordingPrintService &>(getIt<DocumentPrinter>());
}

// Builds one party member, which by default is neither selected nor an escort.
GuestListElement person(const QString &name, bool checkedIn, bool selected = false, bool escort = false)
{
    GuestListElement element;
    element.name = name;
    element.checkedIn = checkedIn;
    element.selected = selected;
    element.isEscort = escort;
    return element;
}

// A successful answer for visitor v-1 with a single selected person who was not yet checked in,
// and default settings. The label path stays empty unless one is given, and with no label path
// nothing is printed.
ScanResult success(const QString &labelPath = QString())
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-1");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.firstName = QStringLiteral("Anna");
    guest.lastName = QStringLiteral("Berger");
    guest.visitorCount = 1;
    result.guestInfo = guest;
    result.guestList = QList<GuestListElement>{person(QStringLiteral("Anna Berger"), false, true)};
    result.labelPath = labelPath;
    result.settings = ScannerSettings();
    return result;
}

// A guest who must answer these agreements before the check-in.
ScanResult needsAgreements(const QList<Agreement> &agreements)
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-4");
    GuestInfo guest;
    guest.agreements = agreements;
    result.guestInfo = guest;
    // With this flag the page opens the signature overlay instead of showing a result.
    result.needsAgreements = true;
    return result;
}

// With withGuest the failure carries guest info, which the page reports as view().guestKnown.
ScanResult failure(const QString &message, bool withGuest = false)
{
    ScanResult result;
    result.error = message;
    if (withGuest)
        result.guestInfo = GuestInfo();
    return result;
}

void setSettings(CheckinPrintMode printMode)
{
    ScannerSettings settings;
    settings.checkinPrintMode = printMode;
    // The mode is stored through the real settings service and awaited, so a page created
    // afterwards reads this print mode.
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
}

// The page's world: the station's services with the pipeline and the print service as doubles.
struct World
{
    World()
    {
        // The locator is set up first, so that the two replacements below overwrite its
        // registrations of those services.
        env.setupLocator();
        Locator::instance().replaceWith<ScanSubmitter>(std::make_unique<FakeScannerService>());
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        // The domain every label URL is joined to.
        waitTask(getIt<DomainService>().setDomain(domain));
        env.startLogging();
    }
    // Although declared after the constructor, env is a member, so it is built before the
    // constructor body runs and is ready when setupLocator is called.
    TestEnvironment env;
};

// Waits until the started operation has run its course (pauses included).
void settle(int ms = CheckInPageState::overlayPauseMs + 50)
{
    // qWait keeps the event loop running, so timers and held answers can fire during the wait. The
    // default is the overlay pause plus 50 ms.
    QTest::qWait(ms);
}
} // namespace

class TestCheckInPageState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Empty input, repeated input and the reset that forgets the last code.
    void submissionRules()
    {
        // Each test owns a fresh World, so queued answers, recorded calls and the log never carry
        // over between tests.
        World world;
        CheckInPageState page;
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        QSignalSpy focus(&page, &CheckInPageState::focusRequested);

        // Enter on an empty field: failure overlay with the no-input text, error sound, nothing sent.
        waitTask(page.onScanSubmitted(QString()));
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Failure));
        QVERIFY((page.overlay() != ScannerOverlay::Kind::Default));
        QCOMPARE(page.view().failureMessage, QStringLiteral("FORMS.NO_INPUT"));
        QCOMPARE(playedSounds(), QStringList{QStringLiteral("error")});
        // calls records every text passed to the fake, so an empty list shows that nothing went
        // out.
        QVERIFY(scanner().calls.isEmpty());

        // A failure keeps the scanned text in the field and asks for no focus.
        page.reset();
        // The spy is cleared after reset, so only focus requests from the following steps are
        // counted.
        focus.clear();
        page.setInputText(QStringLiteral("QV-UNKNOWN"));
        // Each submitter call takes the next queued answer, in order.
        scanner().answers = {failure(QStringLiteral("Gast nicht gefunden"))};
        waitTask(page.onScanSubmitted(QStringLiteral("QV-UNKNOWN")));
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Failure));
        QCOMPARE(page.view().failureMessage, QStringLiteral("Gast nicht gefunden"));
        QVERIFY(!page.view().guestKnown);
        // After a failure the scanned text stays in the field.
        QCOMPARE(page.inputText(), QStringLiteral("QV-UNKNOWN"));
        QCOMPARE(focus.count(), 0);

        // The same code again: a neutral notice, nothing sent, the overlay stays, field cleared.
        waitTask(page.onScanSubmitted(QStringLiteral("QV-UNKNOWN")));
        // Still one call: the repeated text matched lastScannerInput and was stopped before
        // reaching the submitter.
        QCOMPARE(scanner().calls.size(), 1);
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Failure));
        QCOMPARE(page.inputText(), QString());
        // The duplicate clears the field and asks for focus once, unlike the failure before it.
        QCOMPARE(focus.count(), 1);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED"));
        // The notice's second argument is its kind, here neutral rather than an error.
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Neutral);
        QVERIFY(logText().contains(QStringLiteral("onScanSubmitted(): exiting because input = lastScannerInput")));

        // After the reset button the same code is accepted again.
        page.reset();
        // reset goes back to the default overlay, drops the current result and sets the failure
        // message back to the generic key.
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Default));
        QVERIFY(!page.currentResult());
        QCOMPARE(page.view().failureMessage, QStringLiteral("LOGIN.UNKNOWN_EXCEPTION"));
        scanner().answers = {success()};
        waitTask(page.onScanSubmitted(QStringLiteral("QV-UNKNOWN")));
        // The reset forgot the last code, so the same text reached the submitter again.
        QCOMPARE(scanner().calls.size(), 2);
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Success));

        // A success is a duplicate too when scanned twice in a row.
        waitTask(page.onScanSubmitted(QStringLiteral("QV-UNKNOWN")));
        // Still two calls, and a second notice was raised for the duplicate.
        QCOMPARE(scanner().calls.size(), 2);
        QCOMPARE(notices.size(), 2);
    }

    // The success overlay: collapse, rise, green for two seconds, then the neutral fill; the
    // field is cleared and focused; the label prints by itself only when asked to.
    void successTimeline()
    {
        World world;
        // The print mode is stored before the page is created.
        setSettings(CheckinPrintMode::autoPrintLabel);
        CheckInPageState page;
        QSignalSpy focus(&page, &CheckInPageState::focusRequested);
        // The theme's overlay background is the resting colour, and it is shown before any scan.
        const QColor neutral = getIt<ThemeModel>().config().backgroundOverlay;
        QCOMPARE(page.successOverlayBackgroundColor(), neutral);

        page.setInputText(QStringLiteral("QV-SINGLE-0001"));
        scanner().answers = {success(QStringLiteral("api/label/v-1"))};
        // submit starts the scan without waiting, so the in-between state right after it can be
        // observed.
        page.submit(QStringLiteral("QV-SINGLE-0001"));
        // The previous overlay collapses first.
        QVERIFY((page.overlay() != ScannerOverlay::Kind::Default));
        // Right after submit the overlay is neither default nor success, because a collapse step
        // runs before the result appears.
        QVERIFY((page.overlay() != ScannerOverlay::Kind::Success));
        // QTRY_VERIFY polls while running the event loop, until the check holds or its default
        // timeout ends.
        QTRY_VERIFY((page.overlay() == ScannerOverlay::Kind::Success));
        // This is the success colour shown while the overlay has just risen.
        QCOMPARE(page.successOverlayBackgroundColor(), QColor::fromRgba(0xFF00C853));
        QCOMPARE(page.inputText(), QString());
        QCOMPARE(page.getGuestName(), QStringLiteral("Anna Berger"));
        QCOMPARE(page.getSuccessActionName(), QStringLiteral("CHECKIN_MODE.CHECK_IN_SUCCESS"));
        QVERIFY(page.view().printOffered);
        // Checked with >= 1 because focus may be requested more than once during the timeline.
        QVERIFY(focus.count() >= 1);
        QCOMPARE(playedSounds(), QStringList{QStringLiteral("success")});
        // The automatic print is polled, because it may start after the overlay is already up.
        QTRY_COMPARE(printer().jobs.size(), 1);
        QCOMPARE(printer().jobs.first().url, domain + QStringLiteral("api/label/v-1"));
        // Label PDFs are fetched without authorisation.
        QVERIFY(!printer().jobs.first().useAuth);
        QVERIFY(printer().jobs.first().document == AnswerPurpose::labelPdf);
        // Waits up to 4 s for the fill to return to neutral: about two seconds of success colour
        // plus slack.
        QTRY_COMPARE_WITH_TIMEOUT(page.successOverlayBackgroundColor(), neutral, 4000);
        // The overlay itself stays on success after its colour has faded back.
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Success));

        // A second success within the first one's green time keeps its own two seconds.
        scanner().answers = {success(), success()};
        page.submit(QStringLiteral("QV-A"));
        QTRY_COMPARE(page.successOverlayBackgroundColor(), QColor::fromRgba(0xFF00C853));
        QTest::qWait(1500);
        // Worked timing: QV-A turns the success colour at t≈0, QV-B is submitted at 1.5 s, and the
        // check below at t≈2.3 s still sees the success colour. That is past QV-A's two seconds,
        // so QV-B restarted the timer.
        page.submit(QStringLiteral("QV-B"));
        QTest::qWait(800);
        QCOMPARE(page.successOverlayBackgroundColor(), QColor::fromRgba(0xFF00C853));
        QTRY_COMPARE_WITH_TIMEOUT(page.successOverlayBackgroundColor(), neutral, 4000);

        // No label path: nothing is printed even in the automatic mode.
        QCOMPARE(printer().jobs.size(), 1);
        // The print button prints the same label again, still without authorisation.
        scanner().answers = {success(QStringLiteral("api/label/v-2"))};
        // This answer carries a label path, so the automatic mode prints it and the job count goes
        // to 2.
        waitTask(page.onScanSubmitted(QStringLiteral("QV-C")));
        QTRY_COMPARE(printer().jobs.size(), 2);
        // The print button prints the current result's label again, from the same URL.
        waitTask(page.printNameBadge());
        QCOMPARE(printer().jobs.size(), 3);
        QCOMPARE(printer().jobs.last().url, domain + QStringLiteral("api/label/v-2"));
    }

    void manualPrintMode()
    {
        World world;
        setSettings(CheckinPrintMode::manual);
        CheckInPageState page;
        scanner().answers = {success(QStringLiteral("api/label/v-1"))};
        waitTask(page.onScanSubmitted(QStringLiteral("QV-SINGLE-0001")));
        // The 300 ms wait gives any automatic print time to appear before the check that none did.
        settle(300);
        QVERIFY(printer().jobs.isEmpty());
        // print() is not awaited, so the job count is polled.
        page.print();
        QTRY_COMPARE(printer().jobs.size(), 1);
    }

    // Agreements first: error sound, the signature overlay, then the same text with the answers.
    void agreements()
    {
        World world;
        CheckInPageState page;
        Agreement house;
        house.id = QStringLiteral("a-house");
        // Only the house agreement is marked REQUIRED; the photo agreement keeps its defaults.
        house.appearance = QStringLiteral("REQUIRED");
        Agreement photo;
        photo.id = QStringLiteral("a-photo");
        const ScanResult needs = needsAgreements({house, photo});
        // The first answer opens the signature overlay, and the second answers the resubmission
        // with the agreements attached.
        scanner().answers = {needs, success()};

        waitTask(page.onScanSubmitted(QStringLiteral("QV-AGREE-0004")));
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Signature));
        QCOMPARE(page.agreements().size(), 2);
        QCOMPARE(page.agreements().at(0).id.value_or(QString()), QStringLiteral("a-house"));
        // Opening the signature overlay plays the error sound, not the success sound.
        QCOMPARE(playedSounds(), QStringList{QStringLiteral("error")});

        AgreementResult signedHouse;
        signedHouse.id = QStringLiteral("a-house");
        signedHouse.status = AgreementStatus::CONFIRMED;
        signedHouse.signature = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        AgreementResult declinedPhoto;
        declinedPhoto.id = QStringLiteral("a-photo");
        // declinedPhoto keeps its default status and no signature. The resubmission below shows
        // that this default is sent as DECLINED.
        page.submitAgreements(AgreementAnswers{{signedHouse, declinedPhoto}});
        QTRY_VERIFY((page.overlay() == ScannerOverlay::Kind::Success));
        QVERIFY((page.overlay() != ScannerOverlay::Kind::Signature));
        QVERIFY(page.agreements().isEmpty());
        QCOMPARE(scanner().calls.size(), 2);
        // The second call repeats the first code with the answers attached, in the order they were
        // given.
        const FakeScannerService::Call resubmission = scanner().calls.at(1);
        QCOMPARE(resubmission.text, QStringLiteral("QV-AGREE-0004"));
        QVERIFY(resubmission.agreements);
        QCOMPARE(resubmission.agreements->size(), 2);
        QCOMPARE(resubmission.agreements->at(0).status, AgreementStatus::CONFIRMED);
        QCOMPARE(resubmission.agreements->at(0).signature, signedHouse.signature);
        QCOMPARE(resubmission.agreements->at(1).status, AgreementStatus::DECLINED);
        QVERIFY(!resubmission.agreements->at(1).signature);
        // The signature itself never reaches the log.
        QVERIFY(!logText().contains(QStringLiteral("iVBORw0KGgo")));

        // Cancelling the overlay starts over, and the same code may be scanned again.
        scanner().answers = {needs};
        // A new code opens the overlay again with the same needs-agreements answer.
        waitTask(page.onScanSubmitted(QStringLiteral("QV-AGREE-0005")));
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Signature));
        page.onAgreementsCanceled();
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Default));
        QVERIFY(page.agreements().isEmpty());
        // lastScannerInput is cleared, so scanning QV-AGREE-0005 again would not count as a
        // duplicate.
        QCOMPARE(page.lastScannerInput(), QString());
    }

    // A second code scanned while the signature overlay is open (its answer still on the way)
    // must not take the first guest's signature: the answers go with the code that was signed,
    // and only once.
    void agreementsSignedAfterASecondScan()
    {
        World world;
        CheckInPageState page;
        Agreement house;
        house.id = QStringLiteral("a-house");
        // The answers are needs-agreements for the first code, then a success for the held second
        // scan and a success for the resubmission.
        scanner().answers = {needsAgreements({house}), success(), success()};

        waitTask(page.onScanSubmitted(QStringLiteral("QV-AGREE-0004")));
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Signature));
        // pendingAgreementCode keeps the code that the open overlay is for.
        QCOMPARE(page.pendingAgreementCode(), QStringLiteral("QV-AGREE-0004"));
        // While holding is true, the fake keeps its answers back until release(), so the second
        // scan stays in flight.
        scanner().holding = true;
        // The task is kept rather than awaited, so the second scan is still pending while the
        // agreements are submitted.
        QCoro::Task<void> second = page.onScanSubmitted(QStringLiteral("QV-OTHER-0009"));
        // The second code is already the last input, yet the pending agreement code is still
        // QV-AGREE-0004.
        QCOMPARE(page.lastScannerInput(), QStringLiteral("QV-OTHER-0009"));
        // Holding is switched off again, so the resubmission below is answered without waiting for
        // release().
        scanner().holding = false;

        AgreementResult signedHouse;
        signedHouse.id = QStringLiteral("a-house");
        signedHouse.status = AgreementStatus::CONFIRMED;
        signedHouse.signature = QStringLiteral("data:image/png;base64,AAAA");
        page.submitAgreements(AgreementAnswers{{signedHouse}});
        // The repeated submit finds no open signature overlay and sends nothing, as the log check
        // below confirms.
        page.submitAgreements(AgreementAnswers{{signedHouse}});
        QTRY_VERIFY((page.overlay() == ScannerOverlay::Kind::Success));
        // Three calls: the first scan, the held second scan and a single resubmission.
        QCOMPARE(scanner().calls.size(), 3);
        // The resubmission uses the signed code, not the newer QV-OTHER-0009.
        QCOMPARE(scanner().calls.at(2).text, QStringLiteral("QV-AGREE-0004"));
        QVERIFY(scanner().calls.at(2).agreements);
        QVERIFY(logText().contains(QStringLiteral("onAgreementsSubmitted(): no signature overlay is open; nothing is sent")));
        // The held answer is released and its task awaited, so it completes before the page and
        // World are destroyed.
        scanner().release();
        waitTask(std::move(second));
    }

    // The pipeline navigated away (details modes): nothing changes; the same code is a duplicate.
    void navigatedAway()
    {
        World world;
        CheckInPageState page;
        // An empty answer is the submitter returning no result at all.
        scanner().answers = {std::nullopt};
        waitTask(page.onScanSubmitted(QStringLiteral("QV-PARTY-0002")));
        // The default settle covers the overlay pause, so any late change would have happened by
        // now.
        settle();
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Default));
        QVERIFY(!page.currentResult());
        QVERIFY(playedSounds().isEmpty());
        // The spy is created after the first scan, so only the duplicate's notice is counted.
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(page.onScanSubmitted(QStringLiteral("QV-PARTY-0002")));
        QCOMPARE(scanner().calls.size(), 1);
        QCOMPARE(notices.size(), 1);
    }

    // The overlays' buttons: the guest of the current result, and the settings.
    void navigation()
    {
        World world;
        CheckInPageState page;
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        scanner().answers = {failure(QStringLiteral("Gast ist bereits eingecheckt"), true)};
        // The queued answer is edited in place through a reference before the scan takes it.
        ScanResult &known = scanner().answers.first().value();
        known.visitorId = QStringLiteral("a6f01e33-280c-560f-8c75-d746021ec011");
        waitTask(page.onScanSubmitted(QStringLiteral("QV-SINGLE-0001")));
        QVERIFY(page.view().guestKnown);
        page.navigateToGuestDetails();
        page.navigateToSettings();
        // One push per button: the guest details first, then the settings.
        QCOMPARE(pushes.size(), 2);
        QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("/details"));
        QCOMPARE(pushes.at(0).at(1).toString(), QStringLiteral("a6f01e33-280c-560f-8c75-d746021ec011"));
        // The third push argument is true for the details route and false for settings.
        QVERIFY(pushes.at(0).at(2).toBool());
        QCOMPARE(pushes.at(1).at(0).toString(), QStringLiteral("/settings"));
        QVERIFY(!pushes.at(1).at(2).toBool());
    }

    // A server that does not answer: another code can still be scanned; the last answer decides.
    void hangingServer()
    {
        World world;
        CheckInPageState page;
        scanner().holding = true;
        scanner().answers = {failure(QStringLiteral("late")), success()};
        // Both submits go out while answers are held, so two calls are recorded and the overlay
        // stays default until release.
        page.submit(QStringLiteral("QV-SLOW"));
        page.submit(QStringLiteral("QV-NEXT"));
        QCOMPARE(scanner().calls.size(), 2);
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Default));
        scanner().release();
        // Waits for whichever answer is shown first.
        QTRY_VERIFY((page.overlay() == ScannerOverlay::Kind::Success) || (page.overlay() == ScannerOverlay::Kind::Failure));
        settle(300);
        // Both answers arrived at once; the second submission's success came last.
        QVERIFY((page.overlay() == ScannerOverlay::Kind::Success));
        QVERIFY((page.overlay() != ScannerOverlay::Kind::Failure));
    }

    // A camera detection is submitted like typed input: the first code's value.
    void cameraDetection()
    {
        World world;
        CheckInPageState page;
        scanner().answers = {success()};
        // Adding a detection to the page's stream submits it at once. Only the first code's value
        // is sent, and QV-OTHER is ignored.
        page.detections()->add(CameraDetection::of({QStringLiteral("QV-SINGLE-0001"), QStringLiteral("QV-OTHER")}));
        // The count is checked without waiting, so the submission happened within add().
        QCOMPARE(scanner().calls.size(), 1);
        QCOMPARE(scanner().calls.first().text, QStringLiteral("QV-SINGLE-0001"));
        QTRY_VERIFY((page.overlay() == ScannerOverlay::Kind::Success));
        QVERIFY(logText().contains(QStringLiteral("onQRCodeDetected(): QV-SINGLE-0001")));
    }

    // The screen stays on while the page lives.
    void wakeLock()
    {
        World world;
        // The static_cast relies on the locator holding a RecordingWakeLock.
        auto &lock = static_cast<RecordingWakeLock &>(getIt<WakeLock>());
        {
            CheckInPageState page;
            page.enableWakeLock();
            QVERIFY(lock.enabled);
            page.enableWakeLock();
            // It was called twice, but only one enable is recorded, because the second call found
            // the lock already on.
            QCOMPARE(lock.calls, QStringList{QStringLiteral("enable")});
            QVERIFY(logText().contains(QStringLiteral("enableWakeLock(): enabling because it was off")));
            QVERIFY(logText().contains(QStringLiteral("enableWakeLock(): do nothing because it is already on")));
        }
        // Destroying the page at the end of the block turned the lock off.
        QVERIFY(!lock.enabled);
    }

    // A page closed while its scan is still waiting is left alone by the answer.
    void closedWhileWaiting()
    {
        World world;
        scanner().holding = true;
        scanner().answers = {success()};
        auto page = std::make_unique<CheckInPageState>();
        page->submit(QStringLiteral("QV-SINGLE-0001"));
        // This is std::unique_ptr::reset, which destroys the page while its scan is held; it is
        // not the page's own reset().
        page.reset();
        scanner().release();
        settle(300);
        // No sound means the late answer did not act on the destroyed page.
        QVERIFY(playedSounds().isEmpty());
    }

    void guestName_data()
    {
        QTest::addColumn<QStringList>("selectedNames");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        // The names of selected persons are joined with ", " and win over first and last name. The
        // unselected member never appears.
        QTest::newRow("selected persons joined") << QStringList{QStringLiteral("Anna Berger"), QStringLiteral("Begleitperson 2")}
                                                 << "Anna" << "Berger" << "" << "Anna Berger, Begleitperson 2";
        QTest::newRow("first and last name") << QStringList{} << "Anna" << "Berger" << "a@b.test" << "Anna Berger";
        // With only a last name the result is "Berger", with no leading blank.
        QTest::newRow("last name alone, trimmed") << QStringList{} << "" << "Berger" << "" << "Berger";
        // With no name at all, the e-mail address stands in.
        QTest::newRow("e-mail when nameless") << QStringList{} << "" << "" << "a@b.test" << "a@b.test";
        QTest::newRow("nothing at all") << QStringList{} << "" << "" << "" << "";
    }
    void guestName()
    {
        QFETCH(QStringList, selectedNames);
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        World world;
        CheckInPageState page;
        // Before any scan the name is the not-found key.
        QCOMPARE(page.getGuestName(), QStringLiteral("SCANNER.NO_GUEST_FOUND"));
        ScanResult result = success();
        // An unselected member comes first, so the rows also show that unselected names are
        // skipped.
        QList<GuestListElement> party{person(QStringLiteral("unselected"), false)};
        for (const QString &name : selectedNames)
            party.append(person(name, false, true));
        result.guestList = party;
        // Empty row values become nullopt rather than empty strings, so the page sees those fields
        // as missing.
        result.guestInfo->firstName = firstName.isEmpty() ? std::nullopt : std::optional<QString>(firstName);
        result.guestInfo->lastName = lastName.isEmpty() ? std::nullopt : std::optional<QString>(lastName);
        result.guestInfo->email = email.isEmpty() ? std::nullopt : std::optional<QString>(email);
        scanner().answers = {result};
        waitTask(page.onScanSubmitted(QStringLiteral("QV")));
        QCOMPARE(page.getGuestName(), expected);
    }

    void subtitleAndTickets_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "Quorvel GmbH" << "CTO" << "Quorvel GmbH, CTO";
        QTest::newRow("company alone") << "Quorvel GmbH" << "" << "Quorvel GmbH";
        // A position without a company gives no subtitle at all.
        QTest::newRow("position alone") << "" << "CTO" << "";
        QTest::newRow("neither") << "" << "" << "";
    }
    void subtitleAndTickets()
    {
        QFETCH(QString, company);
        QFETCH(QString, position);
        QFETCH(QString, expected);
        World world;
        CheckInPageState page;
        ScanResult result = success();
        if (!company.isEmpty())
            result.guestInfo->company = company;
        if (!position.isEmpty())
            result.guestInfo->position = position;
        Ticket main;
        main.displayName = QStringLiteral("Tagesticket");
        Seat seat;
        seat.total = QStringLiteral("Reihe 3, Platz 12");
        // The seat's total text becomes view().seatTotal.
        main.chair = seat;
        Ticket extra;
        extra.displayName = QStringLiteral("Parken");
        result.guestInfo->ticket = main;
        result.guestInfo->additionalTickets = QList<Ticket>{extra};
        result.guestInfo->vip = true;
        result.guestInfo->internalNote = QStringLiteral("Presse");
        scanner().answers = {result};
        waitTask(page.onScanSubmitted(QStringLiteral("QV")));
        QCOMPARE(page.getGuestSubtitle(), expected);
        // The main ticket first, then the additional ones.
        const QList<Ticket> tickets = page.getTickets();
        QCOMPARE(tickets.size(), 2);
        QCOMPARE(tickets.at(0).displayName, QStringLiteral("Tagesticket"));
        QCOMPARE(tickets.at(1).displayName, QStringLiteral("Parken"));
        // The view record the panels show holds the same.
        const ScanResultView &view = page.view();
        QCOMPARE(view.subtitle, expected);
        // One tag per ticket, in the same order as the tickets.
        QCOMPARE(view.tags.size(), 2);
        QCOMPARE(view.tags.at(0).label, QStringLiteral("Tagesticket"));
        QCOMPARE(view.tags.at(1).label, QStringLiteral("Parken"));
        QCOMPARE(view.seatTotal, QStringLiteral("Reihe 3, Platz 12"));
        QVERIFY(view.vip);
        QCOMPARE(view.internalNote, QStringLiteral("Presse"));
        // No event note was set, so the view holds an empty one.
        QCOMPARE(view.eventNote, QString());
    }

    void successActionName_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("escortMode");
        QTest::addColumn<QList<bool>>("checkedIn");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<bool>("clientCard");
        QTest::addColumn<QString>("expected");
        // The columns are ints because the enums are cast back when the test runs.
        const int in = int(CheckinMode::checkIn), out = int(CheckinMode::checkOut), both = int(CheckinMode::checkInAndOut);
        const int autoOut = int(CheckinMode::autoCheckOut);
        const int explicitGuest = int(EscortCheckinMode::explicitGuest), all = int(EscortCheckinMode::all);
        const int mainOnly = int(EscortCheckinMode::mainGuestOnly), manual = int(EscortCheckinMode::manualSelection);
        const QString inText = QStringLiteral("CHECKIN_MODE.CHECK_IN_SUCCESS");
        const QString outText = QStringLiteral("CHECKIN_MODE.CHECK_OUT_SUCCESS");
        const QString bothText = QStringLiteral("CHECKIN_MODE.CHECK_IN_AND_OUT_SUCCESS");
        using B = QList<bool>;
        // Each row gives the per-person lists checkedIn and selected. The first person is the main
        // guest and later ones are escorts.
        QTest::newRow("check-in") << in << all << B{false} << B{true} << false << inText;
        QTest::newRow("check-out") << out << all << B{true} << B{true} << false << outText;
        QTest::newRow("automatic check-out has no success text") << autoOut << all << B{false} << B{true} << false << QString();
        // A client card reports a check-in even in check-out mode with everyone already in.
        QTest::newRow("client card is always a check-in") << out << all << B{true} << B{true} << true << inText;
        // With explicitGuest only the selected person counts. The second person was in, so the
        // result is check-out, whatever the first person's state.
        QTest::newRow("in/out, explicit person was in") << both << explicitGuest << B{false, true} << B{false, true} << false << outText;
        QTest::newRow("in/out, explicit person was out") << both << explicitGuest << B{true, false} << B{false, true} << false << inText;
        QTest::newRow("in/out, all were in") << both << all << B{true, true} << B{true, true} << false << outText;
        QTest::newRow("in/out, nobody was in") << both << all << B{false, false} << B{true, true} << false << inText;
        // In all mode one person was in and one was out, so the result is the combined in-and-out
        // text.
        QTest::newRow("in/out, mixed party") << both << all << B{true, false} << B{true, true} << false << bothText;
        // With mainOnly the first person decides: they were in, so the result is check-out.
        QTest::newRow("in/out, main guest was in") << both << mainOnly << B{true, false} << B{true, false} << false << outText;
        QTest::newRow("in/out, main guest was out") << both << mainOnly << B{false, true} << B{true, false} << false << inText;
        // With manual selection, in-and-out mode gives the combined text, even for a single
        // checked-in person.
        QTest::newRow("in/out, manual selection") << both << manual << B{true} << B{true} << false << bothText;
    }
    void successActionName()
    {
        QFETCH(int, mode);
        QFETCH(int, escortMode);
        QFETCH(QList<bool>, checkedIn);
        QFETCH(QList<bool>, selected);
        QFETCH(bool, clientCard);
        QFETCH(QString, expected);
        const QString outText = QStringLiteral("CHECKIN_MODE.CHECK_OUT_SUCCESS");
        World world;
        CheckInPageState page;
        ScanResult result = success();
        ScannerSettings settings;
        settings.checkinMode = static_cast<CheckinMode>(mode);
        settings.escortCheckinMode = static_cast<EscortCheckinMode>(escortMode);
        result.settings = settings;
        result.isClientCard = clientCard;
        QList<GuestListElement> party;
        for (int i = 0; i < checkedIn.size(); ++i)
            party.append(person(QStringLiteral("P%1").arg(i), checkedIn.at(i), selected.at(i), i > 0));
        result.guestList = party;
        scanner().answers = {result};
        // Nothing while the success overlay is not up.
        QCOMPARE(page.getSuccessActionName(), QString());
        waitTask(page.onScanSubmitted(QStringLiteral("QV")));
        QCOMPARE(page.getSuccessActionName(), expected);
        // The badge follows the same mode, whatever its translation says.
        QCOMPARE(page.view().badge, expected == outText ? ScanResultView::Badge::CheckedOut : ScanResultView::Badge::CheckedIn);
    }
};

// QTEST_MAIN provides a GUI application object for the page's state and theme services.
QTEST_MAIN(TestCheckInPageState)
#include "tst_check_in_page_state.moc"
