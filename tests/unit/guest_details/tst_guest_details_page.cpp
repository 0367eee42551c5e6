#include "checkin_station.h"
#include "pages/guest_details_page.h"
#include "recording_audio_player.h"
#include "recording_print_service.h"
#include "recording_url_opener.h"
#include "services/hardware/document_printer.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/name_tag_service.h"
#include "services/quorvel/ticket_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/router_model.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
const QString visitor = QStringLiteral("v-1");

RecordingPrintService &printer()
{
    return static_cast<RecordingPrintService &>(getIt<DocumentPrinter>());
}

Json presence(int entries)
{
    Json dates = Json::array();
    for (int i = 0; i < entries; ++i)
        dates.push_back(Json::object({{"checkin", 1760000000000LL + i}}));
    return dates;
}

// Main guest marked checked in but never present; escort 0 present and in; escort 1 present
// before and gone again.
QByteArray mixedParty(const QByteArray &extra = {})
{
    Json guest = decodeJsonBody(partyJson(true, {true, false}, extra));
    guest["mainGuestPresentDates"] = presence(0);
    guest["escortPersons"][0]["presentDates"] = presence(1);
    guest["escortPersons"][1]["presentDates"] = presence(2);
    return QByteArray::fromStdString(guest.dump());
}

int countRequests(const FakeServer &server, const QString &target)
{
    int n = 0;
    for (const RecordedRequest &request : server.requests())
        if (request.target == target)
            ++n;
    return n;
}

struct Page
{
    // Every load answers with the same party.
    explicit Page(const QByteArray &lookup = mixedParty(), int status = 200)
    {
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        station.env.startLogging();
        station.answer(lookupTarget, status, lookup);
        state = std::make_unique<GuestDetailsPageState>();
        state->setVisitorId(visitor);
    }
    void open()
    {
        state->initState();
        QVERIFY(QTest::qWaitFor([this] { return state->status() != GuestDetailsPageState::Status::Loading; }, 10000));
    }
    // After an action that ends by reloading the party: its answer is shown.
    void waitForReload()
    {
        QSignalSpy content(state.get(), &GuestDetailsPageState::contentChanged);
        QVERIFY(content.wait(10000));
    }
    // Time for anything that would still come; only where nothing should.
    static void settle() { QTest::qWait(150); }

    CheckinStation station;
    std::unique_ptr<GuestDetailsPageState> state;
};
} // namespace

class TestGuestDetailsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The grouping rule, the leave flag, and a visitor id the server does not know.
    void loadingAndGroups()
    {
        {
        Page page;
        getIt<RouterModel>().setDetailActionExecuted(true);
        QCOMPARE(page.state->status(), GuestDetailsPageState::Status::Closed);
        page.open();
        QVERIFY(!getIt<RouterModel>().detailActionExecuted());
        QCOMPARE(page.state->persons().size(), 3);
        // Marked checked in without a presence entry: not checked in.
        QCOMPARE(page.state->group(0), QList<int>{0});
        QCOMPARE(page.state->group(1), QList<int>{1});
        QCOMPARE(page.state->group(2), QList<int>{2});
        QCOMPARE(page.state->notCheckedIn().size(), 1);
        QCOMPARE(page.state->checkedOut().first().value<GuestPersonView>().index, 2);
        QCOMPARE(page.state->status(), GuestDetailsPageState::Status::Loaded);
        }

        // One registry at a time: the first page is gone before the second comes.
        Page unknown(R"({"errorNumber":404,"message":"not found"})", 404);
        unknown.open();
        QCOMPARE(unknown.state->status(), GuestDetailsPageState::Status::Failed);
        QVERIFY(unknown.state->persons().isEmpty());
        QVERIFY(unknown.state->notCheckedIn().isEmpty());
        QVERIFY(!unknown.state->buttons().selection);
    }

    // Ticking persons sets the selection flags and turns the row into the selection buttons.
    void selectionFlags()
    {
        Page page;
        page.open();
        QSignalSpy buttons(page.state.get(), &GuestDetailsPageState::buttonsChanged);
        page.state->setSelected(2, true); // checked out
        page.state->setSelected(0, true); // marked checked in, though never present
        QVERIFY(page.state->canCheckInSelection());
        QVERIFY(page.state->canCheckOutSelection());
        QVERIFY(page.state->buttons().selection);
        QVERIFY(page.state->buttons().checkIn.outlined && page.state->buttons().checkOut.outlined);
        QVERIFY(page.state->notCheckedIn().first().value<GuestPersonView>().selected);

        page.state->setSelected(0, false);
        QVERIFY(page.state->canCheckInSelection());
        QVERIFY(!page.state->canCheckOutSelection());
        QVERIFY(!page.state->buttons().checkOut.outlined);
        QVERIFY(buttons.count() >= 2);

        // A selection button without anybody to move only logs.
        waitTask(page.state->onCheckOutSelectedPressed());
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 0);
    }

    // Check-in of everybody and of a selection asks for the agreements first; check-out never.
    void agreementsFirst()
    {
        Page page(mixedParty(R"({"agreements":[{"id":"a-1","displayName":"Photos","appearance":"REQUIRED"}]})"));
        page.station.server.on("POST", checkInOutTarget(visitor), FakeResponse::json(200, "{}"));
        page.open();
        QSignalSpy asked(page.state.get(), &GuestDetailsPageState::agreementsRequested);

        waitTask(page.state->onCheckInAllPressed());
        QCOMPARE(asked.count(), 1);
        QCOMPARE(page.state->agreementList().count(), 1);
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 0);
        // Cancelled: nothing sent, nothing pending.
        page.state->onAgreementsCanceled();
        QCOMPARE(page.state->agreementList().count(), 0);
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 0);

        // Signed: the check-in goes out with the answers.
        waitTask(page.state->onCheckInAllPressed());
        AgreementResult signed_{QStringLiteral("a-1"), AgreementStatus::CONFIRMED, QStringLiteral("data:image/png;base64,AA==")};
        waitTask(page.state->onAgreementsSubmitted({signed_}));
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 1);
        const Json body = decodeJsonBody(page.station.server.lastRequest().body);
        QCOMPARE(QString::fromStdString(body["agreements"][0]["id"].get<std::string>()), QStringLiteral("a-1"));
        QCOMPARE(summarizeCheckIn(page.station.server.lastRequest().body), QStringLiteral("in=e1 out= auto=false"));

        // The selection asks too; check-out of everybody does not.
        page.waitForReload();
        page.state->setSelected(2, true);
        waitTask(page.state->onCheckInSelectedPressed());
        QCOMPARE(asked.count(), 3);
        page.state->onAgreementsCanceled();
        waitTask(page.state->onCheckOutAllPressed());
        QCOMPARE(asked.count(), 3);
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 2);
        const Json checkOut = decodeJsonBody(page.station.server.lastRequest().body);
        QVERIFY(checkOut["agreements"].is_null());
    }

    // Success: leave flag, sound, reload, notice, and the label printed only in the auto-print
    // mode with a path. Failure: error sound, reload, the failure's text as it is.
    void successAndFailure_data()
    {
        QTest::addColumn<int>("printMode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("printed");
        const QByteArray withLabel = R"({"labelAsset":{"defaultImagePath":"proxy/api/public/labels/L-1"}})";
        QTest::newRow("auto print with a path") << int(CheckinPrintMode::autoPrintLabel) << withLabel
                                                << QStringList{QStringLiteral("proxy/api/public/labels/L-1")};
        QTest::newRow("auto print without a path") << int(CheckinPrintMode::autoPrintLabel) << QByteArray("{}") << QStringList{};
        QTest::newRow("no auto print") << int(CheckinPrintMode::manual) << withLabel << QStringList{};
    }
    void successAndFailure()
    {
        QFETCH(int, printMode);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, printed);
        Page page;
        ScannerSettings settings;
        settings.checkinPrintMode = CheckinPrintMode(printMode);
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        page.station.server.on("POST", checkInOutTarget(visitor), FakeResponse::json(200, answer));
        page.open();
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        page.state->setSelected(2, true);
        const int loads = countRequests(page.station.server, lookupTarget);

        waitTask(page.state->onCheckInSelectedPressed());
        page.waitForReload();
        QVERIFY(getIt<RouterModel>().detailActionExecuted());
        QCOMPARE(playedSounds(), QStringList{QStringLiteral("success")});
        QCOMPARE(countRequests(page.station.server, lookupTarget), loads + 1);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("FORMS.ACTION_SUCCESS"));
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Success);
        // The reload cleared the selection.
        QVERIFY(!page.state->buttons().selection);
        QStringList jobs;
        for (const RecordingPrintService::Job &job : printer().jobs) {
            QVERIFY(job.useAuth);
            jobs.append(job.url);
        }
        const QString domain = waitTask(getIt<DomainService>().getDomain());
        for (QString &path : printed)
            path.prepend(domain);
        QCOMPARE(jobs, printed);

        // The server refuses: its message is shown in the failure's text form.
        notices.clear();
        page.station.server.clear();
        page.station.answer(lookupTarget, 200, mixedParty());
        page.station.server.on("POST", checkInOutTarget(visitor), FakeResponse::json(409, R"({"errorMessage":"Schon draussen"})"));
        waitTask(page.state->onCheckOutAllPressed());
        page.waitForReload();
        QCOMPARE(playedSounds().last(), QStringLiteral("error"));
        QCOMPARE(countRequests(page.station.server, lookupTarget), 1);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(1).value<SnackbarService::Kind>(), SnackbarService::Kind::Error);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Exception: Schon draussen"));
    }

    // Staff press "Alle einchecken" and leave at once: the server records the check-in and, in
    // the auto-print mode, the badge still prints; only the sound, notice and reload go.
    void leavingNeverCostsABadge()
    {
        Page page;
        ScannerSettings settings;
        settings.checkinPrintMode = CheckinPrintMode::autoPrintLabel;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        page.station.server.on("POST", checkInOutTarget(visitor),
                               FakeResponse::json(200, R"({"labelAsset":{"defaultImagePath":"proxy/api/public/labels/L-9"}})"));
        page.open();
        const int loads = countRequests(page.station.server, lookupTarget);

        page.state->checkInPressed();
        page.state.reset();
        QTRY_COMPARE(printer().jobs.size(), 1);
        QCOMPARE(printer().jobs.first().url, waitTask(getIt<DomainService>().getDomain()) + QStringLiteral("proxy/api/public/labels/L-9"));
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 1);
        Page::settle();
        QCOMPARE(countRequests(page.station.server, lookupTarget), loads);
    }

    // With nobody loaded, an action sends nothing and ends in the failure path.
    void actionWithoutParty()
    {
        Page page(R"({"errorNumber":404})", 404);
        page.open();
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        waitTask(page.state->onCheckInAllPressed());
        QCOMPARE(countRequests(page.station.server, checkInOutTarget(visitor)), 0);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("GUEST_DETAILS.NO_GUEST_ERROR"));
        QCOMPARE(playedSounds(), QStringList{QStringLiteral("error")});
        QVERIFY(!getIt<RouterModel>().detailActionExecuted());
    }

    // Name tags and tickets for the party and for one person: an escort by its position among the
    // escorts, whatever number the server gave it.
    void printAddresses()
    {
        Json party = decodeJsonBody(mixedParty());
        party["escortPersons"][0]["number"] = 7;
        party["escortPersons"][1]["number"] = 3;
        Page page(QByteArray::fromStdString(party.dump()));
        page.open();
        NameTagService &tags = getIt<NameTagService>();
        TicketService &tickets = getIt<TicketService>();

        waitTask(page.state->onPrintAllNameTagsPressed());
        waitTask(page.state->onPrintFullTicketsPressed());
        waitTask(page.state->onPrintNameTagPressed(0));
        waitTask(page.state->onPrintNameTagPressed(2));
        waitTask(page.state->onPrintIndividualTicketPressed(1));
        const QStringList expected{
            waitTask(tags.getNameTagsUrl(visitor, DocumentPerson::wholeParty())),
            waitTask(tickets.getIndividualTicketUrl(visitor, DocumentPerson::wholeParty())),
            waitTask(tags.getNameTagsUrl(visitor, DocumentPerson::mainGuest())),
            waitTask(tags.getNameTagsUrl(visitor, DocumentPerson::escort(1))),
            waitTask(tickets.getIndividualTicketUrl(visitor, DocumentPerson::escort(0))),
        };
        QStringList urls;
        QList<AnswerPurpose> documents;
        for (const RecordingPrintService::Job &job : printer().jobs) {
            QVERIFY(job.useAuth);
            urls.append(job.url);
            documents.append(job.document);
        }
        QCOMPARE(urls, expected);
        // Each download is capped as the document it is.
        QVERIFY(documents
                == QList<AnswerPurpose>({AnswerPurpose::labelPdf, AnswerPurpose::ticketPdf, AnswerPurpose::labelPdf,
                                         AnswerPurpose::labelPdf, AnswerPurpose::ticketPdf}));
        QVERIFY(urls[3].endsWith(QStringLiteral("?type=escort&escort=1")));
    }

    // "More" opens the guest's page of the web application in the system browser.
    void showMore()
    {
        Page page;
        page.open();
        waitTask(page.state->onShowMorePressed());
        const auto &opened = static_cast<RecordingUrlOpener &>(getIt<UrlOpener>()).opened;
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(), waitTask(getIt<DomainService>().getDomain()) + QStringLiteral("checkin/v-1"));
    }
};

QTEST_MAIN(TestGuestDetailsPage)
#include "tst_guest_details_page.moc"
