#include "checkin_station.h"
#include "di/locator.h"
#include "fake_scanner_service.h"
#include "modules/kiosk/kiosk_card_view.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/routing/custom_auth_router_state.h"
#include "pages/kiosk_page.h"
#include "recording_audio_player.h"
#include "recording_print_service.h"
#include "recording_wake_lock.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/auth_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/kiosk_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString domain = QStringLiteral("https://door.example.test/");

FakeScannerService &scanner()
{
    return static_cast<FakeScannerService &>(getIt<ScanSubmitter>());
}

RecordingPrintService &printer()
{
    return static_cast<RecordingPrintService &>(getIt<DocumentPrinter>());
}

GuestListElement person(bool checkedIn, bool selected = false)
{
    GuestListElement element;
    element.name = QStringLiteral("Gast");
    element.checkedIn = checkedIn;
    element.selected = selected;
    return element;
}

ScanResult success(const QString &labelPath = QString(), const ScannerSettings &settings = ScannerSettings())
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-1");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.firstName = QStringLiteral("Anna");
    guest.visitorCount = 1;
    result.guestInfo = guest;
    result.guestList = QList<GuestListElement>{person(false, true)};
    result.labelPath = labelPath;
    result.settings = settings;
    return result;
}

ScanResult failure()
{
    ScanResult result;
    result.error = QStringLiteral("Gast nicht gefunden");
    return result;
}

ScanResult agreementsNeeded()
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-4");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.visitorCount = 1;
    Agreement photo;
    photo.id = QStringLiteral("ag-photo");
    photo.displayName = QStringLiteral("Fotos");
    photo.appearance = QStringLiteral("REQUIRED");
    guest.agreements = QList<Agreement>{photo};
    result.guestInfo = guest;
    result.needsAgreements = true;
    return result;
}

QList<AgreementResult> signedPhoto()
{
    AgreementResult answer;
    answer.id = QStringLiteral("ag-photo");
    answer.status = AgreementStatus::CONFIRMED;
    answer.signature = QStringLiteral("data:image/png;base64,AAAA");
    return {answer};
}

// The page's world: the station's services with the pipeline and the print service as doubles.
struct World
{
    World()
    {
        env.setupLocator();
        Locator::instance().replaceWith<ScanSubmitter>(std::make_unique<FakeScannerService>());
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        waitTask(getIt<DomainService>().setDomain(domain));
        env.startLogging();
    }
    TestEnvironment env;
};

void switchKioskOn(const QString &pin)
{
    KioskModel &kiosk = getIt<KioskModel>();
    kiosk.setEnabled(true);
    kiosk.setPin(pin);
}

ScannerOverlay::Kind kindOf(const QString &name)
{
    if (name == u"success")
        return ScannerOverlay::Kind::Success;
    if (name == u"failure")
        return ScannerOverlay::Kind::Failure;
    return ScannerOverlay::Kind::Signature;
}

std::optional<ScanResult> resultOf(const QString &name)
{
    if (name == u"success")
        return success();
    if (name == u"failure")
        return failure();
    return agreementsNeeded();
}

// The router with a stand-in for its StackView: the history as a list of route names.
struct Router
{
    Router()
    {
        router = std::make_unique<CustomAuthRouterState>();
        QObject::connect(router.get(), &CustomAuthRouterState::push, [this](const RouteDecision &d) { shown(d, false); });
        QObject::connect(router.get(), &CustomAuthRouterState::replaceAll, [this](const RouteDecision &d) { shown(d, true); });
        QObject::connect(router.get(), &CustomAuthRouterState::pop, [this] {
            history.removeLast();
            router->setDepth(int(history.size()));
        });
        QObject::connect(router.get(), &CustomAuthRouterState::statusChanged, [this] {
            if (router->status() != CustomAuthRouterState::Status::Unknown)
                router->navigatorReady();
            else
                history.clear();
        });
    }
    void shown(const RouteDecision &d, bool replace)
    {
        if (replace)
            history.clear();
        history.append(d.route);
        router->setDepth(int(history.size()));
    }

    std::unique_ptr<CustomAuthRouterState> router;
    QStringList history;
};

// The fake server's token is good for requests; the router wants one that lasts longer.
void signInForTheRouter()
{
    AuthToken token{CheckinStation::accessToken, QStringLiteral("refresh-1"), 36000, QDateTime::currentDateTime().addSecs(36000)};
    waitTask(getIt<AuthTokenService>().saveAuthToken(token));
}

bool checkedInAnybody(const FakeServer &server)
{
    for (const RecordedRequest &request : server.requests())
        if (request.target.endsWith(QStringLiteral("/checkInOut")))
            return true;
    return false;
}
} // namespace

class TestKioskPageState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Waiting → success → waiting, waiting → failure → waiting, waiting → agreements (stays until
    // answered); each card with its sound, each scan with an emptied field.
    void cardsReturnToWaiting()
    {
        World world;
        KioskPageState page;
        page.setReturnDelays(200ms, 300ms);
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Default);
        QList<ScannerOverlay::Kind> path;
        connect(&page, &KioskPageState::overlayChanged, this, [&] { path.append(page.overlay()); });

        scanner().answers = {success(), failure(), agreementsNeeded()};
        page.setInputText(QStringLiteral("QV-1"));
        waitTask(page.onScanSubmitted(QStringLiteral("QV-1")));
        waitTask(page.onScanSubmitted(QStringLiteral("QV-2")));
        QCOMPARE(path, (QList<ScannerOverlay::Kind>{ScannerOverlay::Kind::None, ScannerOverlay::Kind::Success, ScannerOverlay::Kind::Default,
                                                    ScannerOverlay::Kind::None, ScannerOverlay::Kind::Failure, ScannerOverlay::Kind::Default}));
        QCOMPARE(playedSounds(), (QStringList{QStringLiteral("success"), QStringLiteral("error")}));
        QCOMPARE(page.inputText(), QString());

        // The agreement card has no timer: it waits for the guest, longer than any card's time.
        waitTask(page.onScanSubmitted(QStringLiteral("QV-3")));
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Signature);
        QCOMPARE(page.agreements().size(), 1);
        QCOMPARE(playedSounds().last(), QStringLiteral("error"));
        QTest::qWait(700);
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Signature);
        page.onAgreementsCanceled();
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Default);
        QVERIFY(page.agreements().isEmpty());
        QCOMPARE(scanner().calls.size(), 3);

        // Enter on an empty field: the failure card, nothing sent.
        waitTask(page.onScanSubmitted(QString()));
        QCOMPARE(scanner().calls.size(), 3);
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Default);
        QCOMPARE(path.mid(path.size() - 3),
                 (QList<ScannerOverlay::Kind>{ScannerOverlay::Kind::None, ScannerOverlay::Kind::Failure, ScannerOverlay::Kind::Default}));
    }

    // The same code is refused while its card is up, with a plain notice and nothing sent, and
    // taken again once the card has returned to waiting.
    void sameCodeRefusedUntilTheCardCloses()
    {
        World world;
        KioskPageState page;
        page.setReturnDelays(300ms, 300ms);
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        scanner().answers = {success(), success()};

        page.submit(QStringLiteral("QV-1"));
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Success);
        waitTask(page.onScanSubmitted(QStringLiteral("QV-1")));
        QCOMPARE(scanner().calls.size(), 1);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED"));
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Neutral);
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Success);
        QVERIFY(logText().contains(QStringLiteral("onScanSubmitted(): exiting because input = lastScannerInput")));

        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Default);
        QCOMPARE(page.lastScannerInput(), QString());
        page.submit(QStringLiteral("QV-1"));
        QCOMPARE(scanner().calls.size(), 2);
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Success);
    }

    // A card's timer closes only its own card: an older card's timer that fires while a newer
    // card is up (the newer one perhaps the guest's half-signed agreements) leaves it alone.
    void olderTimerLeavesNewerCard_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("success, then failure") << "success" << "failure";
        QTest::newRow("failure, then success") << "failure" << "success";
        QTest::newRow("success, then agreements") << "success" << "agreements";
        QTest::newRow("failure, then agreements") << "failure" << "agreements";
    }
    void olderTimerLeavesNewerCard()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        World world;
        auto page = std::make_unique<KioskPageState>();
        // The first card's time is short, the second's longer than the test.
        page->setReturnDelays(first == u"success" ? 300ms : 1h, first == u"failure" ? 300ms : 1h);
        scanner().answers = {resultOf(first), resultOf(second)};

        page->submit(QStringLiteral("QV-A"));
        QTRY_COMPARE(page->overlay(), kindOf(first));
        page->submit(QStringLiteral("QV-B"));
        QTRY_COMPARE(page->overlay(), kindOf(second));
        const QString firstTimer = (first == u"success" ? QStringLiteral("showSuccess") : QStringLiteral("showFailure"))
            + QStringLiteral("(): a newer card is up and closes by its own timer");
        QTRY_VERIFY(logText().contains(firstTimer));
        QCOMPARE(page->overlay(), kindOf(second));
        QCOMPARE(page->lastScannerInput(), QStringLiteral("QV-B"));
    }

    // Whether the success card welcomes or says goodbye, from the state the server reported
    // before the scan.
    void isCheckin_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("escorts");
        QTest::addColumn<QString>("party"); // per person: i(n) or o(ut), * marks the selected one
        QTest::addColumn<bool>("clientCard");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("checkIn");
        QTest::addColumn<int>("rule");

        const int in = int(CheckinMode::checkIn), out = int(CheckinMode::checkOut), both = int(CheckinMode::checkInAndOut),
                  autoOut = int(CheckinMode::autoCheckOut);
        const int explicitGuest = int(EscortCheckinMode::explicitGuest), all = int(EscortCheckinMode::all),
                  mainOnly = int(EscortCheckinMode::mainGuestOnly), manual = int(EscortCheckinMode::manualSelection);
        QTest::newRow("card not shown") << in << explicitGuest << "o*" << false << false << false << 1;
        QTest::newRow("client card in the check-out mode") << out << explicitGuest << "i*" << true << true << true << 2;
        QTest::newRow("in and out, selected escort was out") << both << explicitGuest << "i o*" << false << true << true << 3;
        QTest::newRow("in and out, selected escort was in") << both << explicitGuest << "o i*" << false << true << false << 3;
        QTest::newRow("in and out, all: everyone was in") << both << all << "i i i" << false << true << false << 4;
        QTest::newRow("in and out, all: some were in") << both << all << "i o i" << false << true << true << 4;
        QTest::newRow("in and out, main guest only: was in") << both << mainOnly << "i o" << false << true << false << 5;
        QTest::newRow("in and out, main guest only: was out") << both << mainOnly << "o i" << false << true << true << 5;
        QTest::newRow("in and out, manual selection") << both << manual << "o" << false << true << false << 6;
        QTest::newRow("check-in") << in << mainOnly << "i" << false << true << true << 6;
        QTest::newRow("check-out") << out << all << "i" << false << true << false << 6;
        QTest::newRow("automatic check-out") << autoOut << explicitGuest << "i*" << false << true << false << 6;
    }
    void isCheckin()
    {
        QFETCH(int, mode);
        QFETCH(int, escorts);
        QFETCH(QString, party);
        QFETCH(bool, clientCard);
        QFETCH(bool, shown);
        QFETCH(bool, checkIn);
        QFETCH(int, rule);
        ScannerSettings settings;
        settings.checkinMode = CheckinMode(mode);
        settings.escortCheckinMode = EscortCheckinMode(escorts);
        ScanResult result = success(QString(), settings);
        result.isClientCard = clientCard;
        QList<GuestListElement> list;
        for (const QString &mark : party.split(QLatin1Char(' ')))
            list.append(person(mark.startsWith(QLatin1Char('i')), mark.endsWith(QLatin1Char('*'))));
        result.guestList = list;
        const KioskCardView::CheckinDecision decision = KioskCardView::decideCheckin(result, shown);
        QCOMPARE(decision.checkIn, checkIn);
        QCOMPARE(decision.rule, rule);
    }

    // The success card's message and seat, as the page builds them (and logs the rule).
    void successCard_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("printMode");
        QTest::addColumn<bool>("seat");
        QTest::addColumn<QString>("total"); // "-": none
        QTest::addColumn<QString>("info");  // "-": none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<QString>("shownInfo");

        const int in = int(CheckinMode::checkIn), out = int(CheckinMode::checkOut);
        const int manual = int(CheckinPrintMode::manual), autoLabel = int(CheckinPrintMode::autoPrintLabel);
        QTest::newRow("check-in, no seat") << in << manual << false << "-" << "-" << "KIOSK_SCANNER.CHECK_IN_MESSAGE" << "" << "";
        QTest::newRow("check-in with a label") << in << autoLabel << false << "-" << "-" << "KIOSK_SCANNER.CHECK_IN_WITH_LABEL" << "" << "";
        QTest::newRow("check-out with the label mode") << out << autoLabel << false << "-" << "-" << "KIOSK_SCANNER.CHECK_OUT_MESSAGE" << "" << "";
        QTest::newRow("seat with its info") << in << manual << true << "Reihe 4, Platz 12" << "Eingang Nord" << "KIOSK_SCANNER.CHECK_IN_MESSAGE"
                                            << "Reihe 4, Platz 12" << "Eingang Nord";
        QTest::newRow("seat without designation") << in << manual << true << "-" << "-" << "KIOSK_SCANNER.CHECK_IN_MESSAGE" << "NO_SEAT" << "";
        QTest::newRow("markup in a seat is text") << in << manual << true << "<b>A1</b>" << "-" << "KIOSK_SCANNER.CHECK_IN_MESSAGE"
                                                  << "<b>A1</b>" << "";
    }
    void successCard()
    {
        QFETCH(int, mode);
        QFETCH(int, printMode);
        QFETCH(bool, seat);
        QFETCH(QString, total);
        QFETCH(QString, info);
        QFETCH(QString, message);
        QFETCH(QString, shownTotal);
        QFETCH(QString, shownInfo);
        World world;
        KioskPageState page;
        page.setReturnDelays(1h, 1h);
        ScannerSettings settings;
        settings.checkinMode = CheckinMode(mode);
        settings.checkinPrintMode = CheckinPrintMode(printMode);
        ScanResult result = success(QString(), settings);
        if (seat) {
            Seat chair;
            if (total != u"-")
                chair.total = total;
            if (info != u"-")
                chair.infoText = info;
            Ticket ticket;
            ticket.chair = chair;
            result.guestInfo->ticket = ticket;
        }
        scanner().answers = {result};
        page.submit(QStringLiteral("QV-1"));
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Success);
        QCOMPARE(page.view().message, message);
        QCOMPARE(page.view().seatShown, seat);
        QCOMPARE(page.view().seatTotal, shownTotal);
        QCOMPARE(page.view().seatInfoText, shownInfo);
        QVERIFY(logText().contains(QStringLiteral("isCheckin(): 6 ")));
        // Only the success card carries a message.
        page.reset();
        QCOMPARE(page.view().message, QString());
    }

    // The label of the guest prints by itself in the automatic mode, that guest's label even when
    // the next guest's card is up by the time the settings have been read.
    void autoPrint()
    {
        World world;
        ScannerSettings settings;
        settings.checkinPrintMode = CheckinPrintMode::autoPrintLabel;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        KioskPageState page;
        page.setReturnDelays(1h, 1h);
        scanner().answers = {success(QStringLiteral("api/label/v-1"), settings), failure(), success(QString(), settings)};
        page.submit(QStringLiteral("QV-1"));
        page.submit(QStringLiteral("QV-2"));
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Failure);
        page.submit(QStringLiteral("QV-3"));
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Success);
        QTRY_COMPARE(printer().jobs.size(), 1);
        QCOMPARE(printer().jobs.first().url, domain + QStringLiteral("api/label/v-1"));
        QVERIFY(!printer().jobs.first().useAuth);
        QTest::qWait(200);
        QCOMPARE(printer().jobs.size(), 1);
    }

    // The answers to the agreements go out with the code they were asked for, also when another
    // code was scanned meanwhile and its answer has not come yet.
    void agreementsGoWithTheirCode()
    {
        World world;
        KioskPageState page;
        page.setReturnDelays(1h, 1h);
        scanner().answers = {agreementsNeeded(), failure(), success()};
        waitTask(page.onScanSubmitted(QStringLiteral("QV-GUEST-A")));
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Signature);
        QCOMPARE(page.pendingAgreementCode(), QStringLiteral("QV-GUEST-A"));

        scanner().holding = true;
        page.submit(QStringLiteral("QV-GUEST-B"));
        QCOMPARE(page.lastScannerInput(), QStringLiteral("QV-GUEST-B"));
        QCOMPARE(page.overlay(), ScannerOverlay::Kind::Signature);
        page.submitAgreements(AgreementAnswers{signedPhoto()});
        QCOMPARE(scanner().calls.size(), 3);
        QCOMPARE(scanner().calls.at(2).text, QStringLiteral("QV-GUEST-A"));
        QVERIFY(scanner().calls.at(2).agreements.has_value());
        QCOMPARE(scanner().calls.at(2).agreements->first().id, QStringLiteral("ag-photo"));
        // A second submission of the same card sends nothing.
        page.submitAgreements(AgreementAnswers{signedPhoto()});
        QCOMPARE(scanner().calls.size(), 3);

        scanner().holding = false;
        scanner().release();
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Success);
        QCOMPARE(page.pendingAgreementCode(), QString());
        // Answers with no agreement card open go nowhere.
        waitTask(page.onAgreementsSubmitted(signedPhoto()));
        QCOMPARE(scanner().calls.size(), 3);
    }

    // A scan the pipeline answers by opening another page: the kiosk page stays, nothing more is
    // sent, the guest is sent to the staff.
    void noResultShowsTheFailureCard()
    {
        World world;
        KioskPageState page;
        page.setReturnDelays(1h, 1h);
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        QSignalSpy replaces(&getIt<NavigationService>(), &NavigationService::replaceAllRequested);
        scanner().answers = {std::nullopt};
        page.submit(QStringLiteral("QV-PARTY"));
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Failure);
        QCOMPARE(pushes.size(), 0);
        QCOMPARE(replaces.size(), 0);
    }

    // The lock button: without a PIN it leaves at once; with one it asks for it. A hundred wrong
    // PINs keep the kiosk (and the keypad answering); the right one leaves, the kiosk mode and its
    // PIN staying as they were.
    void unlocking()
    {
        World world;
        QSignalSpy replaces(&getIt<NavigationService>(), &NavigationService::replaceAllRequested);
        {
            KioskPageState page;
            QSignalSpy asked(&page, &KioskPageState::unlockRequested);
            QVERIFY(!getIt<KioskModel>().locked());
            page.onUnlockButtonPressed();
            QCOMPARE(asked.size(), 0);
            QCOMPARE(replaces.size(), 1);
            QCOMPARE(replaces.takeFirst().first().toString(), QStringLiteral("/"));
        }

        switchKioskOn(QStringLiteral("2468"));
        KioskPageState page;
        QVERIFY(getIt<KioskModel>().locked());
        QSignalSpy asked(&page, &KioskPageState::unlockRequested);
        page.onUnlockButtonPressed();
        QCOMPARE(asked.size(), 1);
        NumericKeypadState &keypad = *page.unlockKeypad();
        keypad.setResetDelay(1ms);
        getIt<KioskModel>().pinAttempts().setFirstWait(100ms);
        QSignalSpy rejected(&keypad, &NumericKeypadState::rejected);
        for (int attempt = 0; attempt < 5; ++attempt)
            for (const QChar digit : QStringLiteral("1357"))
                waitTask(keypad.onKey(QString(digit)));
        QCOMPARE(rejected.size(), 5);
        QVERIFY(getIt<KioskModel>().locked());
        QCOMPARE(replaces.size(), 0);
        // Five wrong PINs: the keypad rests, and not even the right PIN counts meanwhile.
        for (const QChar digit : QStringLiteral("2468"))
            waitTask(keypad.onKey(QString(digit)));
        QVERIFY(getIt<KioskModel>().locked());

        QTRY_COMPARE(keypad.waitSeconds(), 0);
        for (const QChar digit : QStringLiteral("2468"))
            waitTask(keypad.onKey(QString(digit)));
        QVERIFY(!getIt<KioskModel>().locked());
        QCOMPARE(replaces.size(), 1);
        QCOMPARE(replaces.first().first().toString(), QStringLiteral("/"));
        QVERIFY(getIt<KioskModel>().enabled());
        QCOMPARE(getIt<KioskModel>().pin(), QStringLiteral("2468"));
    }

    // A keypad left alone closes its sheet, so the next guests get the scanner field back; the
    // kiosk stays locked.
    void unlockSheetLeftAlone()
    {
        World world;
        switchKioskOn(QStringLiteral("2468"));
        KioskPageState page;
        NumericKeypadState &keypad = *page.unlockKeypad();
        keypad.setIdleTimeout(100ms);
        QSignalSpy closing(&page, &KioskPageState::unlockSheetDone);
        QSignalSpy focus(&page, &KioskPageState::focusRequested);
        page.onUnlockButtonPressed();
        waitTask(keypad.onKey(QStringLiteral("2")));
        QTRY_COMPARE(closing.size(), 1);
        QVERIFY(getIt<KioskModel>().locked());
        page.unlockSheetClosed();
        QCOMPARE(focus.size(), 1);
    }

    // Against the real pipeline and router: the modes and parties the pipeline answers by opening
    // the guest's details leave the kiosk on view, check nobody in and show the failure card.
    // Going back, the navigation bar's routes and the details stay shut until the PIN.
    void scansThatWouldOpenAnotherPage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("escorts");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("partySize");
        const int explicitGuest = int(EscortCheckinMode::explicitGuest), manual = int(EscortCheckinMode::manualSelection);
        QTest::newRow("details mode") << int(CheckinMode::showDetails) << explicitGuest << "QV-1" << 1;
        QTest::newRow("web details mode") << int(CheckinMode::showDetailsInWeb) << explicitGuest << "QV-1" << 1;
        QTest::newRow("party, manual selection") << int(CheckinMode::checkIn) << manual << "QV-2" << 3;
        QTest::newRow("party, no person named") << int(CheckinMode::checkIn) << explicitGuest << "QV-2" << 3;
    }
    void scansThatWouldOpenAnotherPage()
    {
        QFETCH(int, mode);
        QFETCH(int, escorts);
        QFETCH(QString, code);
        QFETCH(int, partySize);
        CheckinStation station;
        station.env.startLogging();
        signInForTheRouter();
        ScannerSettings settings;
        settings.checkinMode = CheckinMode(mode);
        settings.escortCheckinMode = EscortCheckinMode(escorts);
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        QList<bool> escortsIn(partySize - 1, false);
        station.answer(lookupTarget, 200, partyJson(false, escortsIn));
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, "{}");

        switchKioskOn(QStringLiteral("2468"));
        getIt<KioskModel>().setLocked(true);
        Router router;
        QTRY_COMPARE(router.history, QStringList{QStringLiteral("/kiosk")});
        // The router's own request for the kiosk, made before its navigator existed, has landed.
        QTRY_COMPARE(getIt<NavigationService>().retryCounter(), 0);
        KioskPageState page;
        page.setReturnDelays(1h, 1h);

        page.submit(code);
        QTRY_COMPARE(page.overlay(), ScannerOverlay::Kind::Failure);
        QVERIFY(logText().contains(QStringLiteral("pushRoute(): refused while the kiosk is open: /")));
        QCOMPARE(router.history, QStringList{QStringLiteral("/kiosk")});
        QVERIFY(!checkedInAnybody(station.server));

        NavigationService &navigation = getIt<NavigationService>();
        navigation.navigateBack();
        navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
        navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/search"));
        navigation.navigateToNamedRoute(QStringLiteral("/settings"));
        QCOMPARE(router.history, QStringList{QStringLiteral("/kiosk")});
        QVERIFY(!router.router->canPop());

        page.onUnlockButtonPressed();
        for (const QChar digit : QStringLiteral("2468"))
            waitTask(page.unlockKeypad()->onKey(QString(digit)));
        QCOMPARE(router.history, QStringList{QStringLiteral("/")});
    }

    // The kiosk page opened by the router at a rebuild (the kiosk mode on, not locked since its
    // PIN was typed) locks again; a new history after a sign-in starts at the kiosk while locked.
    void openingTheKioskLocksIt()
    {
        CheckinStation station;
        signInForTheRouter();
        switchKioskOn(QStringLiteral("2468"));
        QVERIFY(!getIt<KioskModel>().locked());
        {
            KioskPageState page;
            QVERIFY(getIt<KioskModel>().locked());
        }
        // Closing the page (a rebuilt frame) is no way out.
        QVERIFY(getIt<KioskModel>().locked());
        Router router;
        QTRY_COMPARE(router.history, QStringList{QStringLiteral("/kiosk")});
        getIt<AuthService>().triggerAuthEvent(true);
        QTRY_COMPARE(router.router->status(), CustomAuthRouterState::Status::Unknown);
        QTRY_COMPARE(router.history, QStringList{QStringLiteral("/kiosk")});
    }
};

QTEST_GUILESS_MAIN(TestKioskPageState)
#include "tst_kiosk_page_state.moc"
