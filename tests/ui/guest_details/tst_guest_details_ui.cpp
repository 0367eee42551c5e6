#include "checkin_station.h"
#include "pages/guest_details_page.h"
#include "qml_window.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"
#include "wait_task.h"

#include <QFile>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// A party with everything the page shows: VIP, both notes, a named main guest present and in,
// one escort never present, one gone again, tickets, a seat and history.
QByteArray fullParty()
{
    Json guest = decodeJsonBody(partyJson(true, {false, false}));
    guest["firstName"] = "Lena";
    guest["lastName"] = "Vogt";
    guest["company"] = "Acme Events";
    guest["position"] = "Director";
    guest["vip"] = true;
    guest["internalNote"] = "Wheelchair access at the side door";
    guest["eventInternalNote"] = "<b>Gala</b> dinner from 19:00";
    guest["age"] = 41;
    guest["calucatedLanguage"] = "de";
    guest["ticket"] = Json::object({{"id", "t-1"}, {"displayName", "Gala"}, {"color", "#1E88E5"},
                                    {"chair", Json::object({{"total", "Table 4, seat 2"}, {"infoText", "Ballroom"}})}});
    guest["additionalTickets"] = Json::array({Json::object({{"id", "t-2"}, {"displayName", "Dinner"}}),
                                              Json::object({{"id", "t-3"}, {"displayName", "After-show"}, {"color", "#E53935"}})});
    guest["mainGuestPresentDates"] = Json::array({Json::object({{"checkin", 1797400000000LL}, {"checkinUser", {{"fullName", "Door 1"}}}})});
    guest["escortPersons"][0]["firstName"] = "Tom";
    guest["escortPersons"][0]["lastName"] = "Vogt";
    guest["escortPersons"][1]["presentDates"] =
        Json::array({Json::object({{"checkin", 1797400000000LL}, {"checkout", 1797403600000LL}, {"checkinUser", {{"fullName", "Door 1"}}},
                                   {"checkoutUser", {{"fullName", "Door 2"}}}})});
    return QByteArray::fromStdString(guest.dump());
}

void useServerTexts()
{
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/server/data/translations/de.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), parseJson(QString::fromUtf8(file.readAll())));
}

struct DetailsWindow : QmlWindow
{
    DetailsWindow()
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 720; height: 1000; visible: true; color: Theme.palette.background;"
                    " GuestDetailsPage { anchors.fill: parent; argument: \"v-1\" } }")
    {
    }
    GuestDetailsPageState *state() const { return window->findChild<GuestDetailsPageState *>(); }
};

// The details of the full party on a light page, loaded and laid out.
struct LoadedDetails
{
    LoadedDetails()
    {
        station.answer(lookupTarget, 200, fullParty());
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        screen = std::make_unique<DetailsWindow>();
    }
    bool ready() const
    {
        if (!QTest::qWaitForWindowExposed(screen->window.get()))
            return false;
        if (!QTest::qWaitFor([this] { return screen->state()->status() == GuestDetailsPageState::Status::Loaded; }))
            return false;
        QTest::qWait(300);
        return true;
    }
    CheckinStation station;
    std::unique_ptr<DetailsWindow> screen;
};
} // namespace

class TestGuestDetailsUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void detailsPage()
    {
        CheckinStation station;
        station.answer(lookupTarget, 200, fullParty());
        useServerTexts();
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            getIt<ThemeModel>().setThemeMode(theme);
            DetailsWindow screen;
            QVERIFY(screen.window);
            QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
            QTRY_COMPARE(screen.state()->status(), GuestDetailsPageState::Status::Loaded);
            QVERIFY(screen.find("notCheckedInHeading")->isVisible());
            QVERIFY(screen.find("checkedInHeading")->isVisible());
            QVERIFY(screen.find("checkedOutHeading")->isVisible());
            QVERIFY(screen.find("guestPicture")->property("source").toString().endsWith(QStringLiteral("icon-vip.png")));
            // Markup in a note is text.
            QCOMPARE(screen.find("eventInternalNote")->property("text").toString(), QStringLiteral("<b>Gala</b> dinner from 19:00"));
            QTest::qWait(300);
            screen.save(QStringLiteral("details-") + theme);
        }
    }

    // Ticking a card outlines it and turns the bottom row into the selection buttons; the info
    // button opens the person's sheet; the print button there offers name tag and ticket.
    void selectionAndSheets()
    {
        LoadedDetails details;
        QVERIFY(details.ready());
        DetailsWindow &screen = *details.screen;

        QQuickItem *list = screen.find("notCheckedInList");
        QQuickItem *check = findItemDeep(list, QStringLiteral("personCheck"));
        QVERIFY(check);
        screen.click(check);
        QTRY_VERIFY(screen.state()->canCheckInSelection());
        QQuickItem *checkIn = screen.find("checkInButton");
        QTRY_COMPARE(checkIn->property("label").toString(), QStringLiteral("Auswahl einchecken"));
        QTest::qWait(200);
        screen.save(QStringLiteral("details-selection"));

        // The main guest's sheet: all three tickets, the seat, the history.
        QQuickItem *info = findItemDeep(screen.find("checkedInList"), QStringLiteral("personInfo"));
        screen.click(info);
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = screen.find("personDetails")) && sheet->isVisible());
        QCOMPARE(findItemDeep(sheet, QStringLiteral("sheetName"))->property("text").toString(), QStringLiteral("Lena Vogt"));
        QTest::qWait(400);
        // The sheet is as tall as its content, not as it was before the person was chosen.
        QCOMPARE(sheet->height(), sheet->property("contentHeight").toReal());
        screen.save(QStringLiteral("details-person-sheet"));
    }

    // The person's sheet after a reload shows that person as the server has them now, though the
    // same card is tapped.
    void personSheetIsFresh()
    {
        LoadedDetails details;
        QVERIFY(details.ready());
        CheckinStation &station = details.station;
        DetailsWindow &screen = *details.screen;
        const auto openMainGuest = [&] {
            screen.click(findItemDeep(screen.find("checkedInList"), QStringLiteral("personInfo")));
            QQuickItem *sheet = nullptr;
            QTRY_VERIFY((sheet = screen.find("personDetails")) && sheet->isVisible());
            QTest::qWait(300);
        };
        openMainGuest();
        QCOMPARE(findItemDeep(screen.find("personDetails"), QStringLiteral("sheetName"))->property("text").toString(), QStringLiteral("Lena Vogt"));
        QMetaObject::invokeMethod(screen.window->findChild<QObject *>(QStringLiteral("personSheet")), "close");
        QTRY_VERIFY(!screen.find("personDetails")->isVisible());

        Json renamed = decodeJsonBody(fullParty());
        renamed["firstName"] = "Helena";
        station.server.clear();
        station.answer(lookupTarget, 200, QByteArray::fromStdString(renamed.dump()));
        // The reload an action makes.
        waitTask(screen.state()->loadGuestList());
        QTest::qWait(300);
        openMainGuest();
        QTRY_COMPARE(findItemDeep(screen.find("personDetails"), QStringLiteral("sheetName"))->property("text").toString(),
                     QStringLiteral("Helena Vogt"));
    }

    // A guest with an agreement: "check in everybody" opens the door's signature panel in a sheet
    // and sends nothing until the guest has answered; the answer goes out with the check-in.
    void agreementsSheet()
    {
        CheckinStation station;
        Json guest = decodeJsonBody(fullParty());
        guest["agreements"] = Json::array({Json::object(
            {{"id", "agr-news"}, {"displayName", "Newsletter"}, {"description", "News about coming events"}, {"appearance", "OPTIONAL"}})});
        station.answer(lookupTarget, 200, QByteArray::fromStdString(guest.dump()));
        useServerTexts();
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        DetailsWindow screen;
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        QTRY_COMPARE(screen.state()->status(), GuestDetailsPageState::Status::Loaded);
        QTest::qWait(300);

        screen.click(screen.find("checkInButton"));
        QQuickItem *overlay = nullptr;
        QTRY_VERIFY((overlay = screen.find("detailsSignatureOverlay")) && overlay->isVisible());
        QTRY_COMPARE(findItemDeep(overlay, QStringLiteral("agreementTitle"))->property("text").toString(), QStringLiteral("Newsletter"));
        QTest::qWait(400);
        screen.save(QStringLiteral("details-agreements"));
        QCOMPARE(station.server.requests().size(), 1);

        // The navigator (absent here) closes the sheet; the check-in carries the answer.
        station.server.on("POST", checkInOutTarget(QStringLiteral("v-1")), FakeResponse::json(200, "{}"));
        screen.click(findItemDeep(overlay, QStringLiteral("declineButton")));
        QTRY_VERIFY(station.server.requests().size() >= 2);
        const RecordedRequest checkIn = station.server.requests().at(1);
        QCOMPARE(checkIn.target, checkInOutTarget(QStringLiteral("v-1")));
        QVERIFY(checkIn.body.contains(R"("status":"DECLINED")"));
    }
};

QTEST_MAIN(TestGuestDetailsUi)
#include "tst_guest_details_ui.moc"
