/*
 * Renders each scanner overlay component alone at the bottom of a small window and checks its
 * texts, visibility, colours, emitted signals and screenshots. Each test first builds a Station,
 * which gives a fresh locator, a small German table and the light theme. It then builds a Host,
 * because the panel reads translations and theme as it is created. Guests come from result() and
 * ticket(), which set only the fields they are given. view() passes such a result through
 * ScanResultView::build with a check mode and fill colour and hands the record to the panel's
 * "view" property. The tests then set properties directly and read items by object name.
 */
#include "di/locator.h"
#include "modules/scanner/scan_result_view.h"
#include "quorvel_scanner.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include "qml_window.h"
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Links the statically built QML plugin the Host's QML source imports.
Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// One panel at the bottom of a page-like window, on a fresh engine.
struct Host : QmlWindow
{
    // The window height defaults to the panel height plus 60, e.g. 200 → 260. body is placed
    // inside the panel's own braces, so it can add properties or child items.
    Host(const QString &panel, int panelHeight, int windowHeight = 0, const QString &body = QString())
        : QmlWindow(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                                   "ApplicationWindow { width: 640; height: %1; visible: true; color: Theme.palette.background\n"
                                   "  %2 { objectName: \"panel\"; anchors.left: parent.left; anchors.right: parent.right;"
                                   " anchors.bottom: parent.bottom; anchors.margins: 12; height: %3; %4 } }\n")
                        .arg(windowHeight > 0 ? windowHeight : panelHeight + 60)
                        .arg(panel)
                        .arg(panelHeight)
                        .arg(body)
                        .toUtf8(),
                    QStringLiteral("overlay-test.qml"))
    {
    }
    QObject *panel() const { return find<QObject>("panel"); }
    QString text(const char *name) const { return find(name)->property("text").toString(); }
    // QVERIFY returns only from this helper. A failed grab is recorded, but the calling test goes
    // on.
    void save(const QString &name) const
    {
        // Let the frame with the newest content reach the window before it is grabbed.
        QTest::qWait(100);
        QVERIFY(!QmlWindow::save(name).isEmpty());
    }
};

Json germanTable()
{
    // Nested objects group the keys by section. Only texts these tests read are present.
    return Json{{"FORMS", {{"LOADING", "Lädt …"}}},
                {"NO_SEAT", "Kein Sitzplatz"},
                {"PRINT", {{"PRINT_NAMETAG", "Namensschild drucken"}, {"PRINT_TICKET", "Ticket drucken"}}},
                {"CHECKIN_MODE", {{"CHECK_IN_OR_OUT", "Ein- und Auschecken"}}},
                {"ESCORT_MODE", {{"ALL", "Alle Personen"}}},
                {"SCANNER",
                 {{"DEFAULT_TITLE", "Bereit zum Scannen"},
                  {"REBOOK_EVENT_INFOTEXT", "Kundenkarten buchen auf:"},
                  {"GUEST_DETAILS_BUTTON", "Gastdetails"},
                  {"RESET_BUTTON", "Zurücksetzen"}}}};
}

// An empty name or an invalid colour leaves the field unset, so the view builder's fallback
// applies. The second of threeTickets shows the fallback label this way.
Ticket ticket(const QString &name, const QColor &colour = QColor())
{
    Ticket ticket;
    if (!name.isEmpty())
        ticket.displayName = name;
    if (colour.isValid())
        ticket.color = colour;
    return ticket;
}

// A named ticket, an unnamed one and another named one, in that order, so tag order and the
// fallback label can be checked.
const QList<Ticket> threeTickets{ticket(QStringLiteral("Tageskarte"), QColor(0x29, 0x62, 0xFF)), ticket(QString()),
                                 ticket(QStringLiteral("Parken"), QColor(0xFF, 0x00, 0x39))};

// A guest as the server describes it; `tickets` are the ticket and the additional tickets.
ScanResult result(const QString &first, const QString &last, const QList<Ticket> &tickets = {})
{
    GuestInfo guest;
    if (!first.isEmpty())
        guest.firstName = first;
    if (!last.isEmpty())
        guest.lastName = last;
    // The first ticket becomes the main ticket and the rest become additional tickets; with none,
    // the guest has no ticket.
    if (!tickets.isEmpty()) {
        guest.ticket = tickets.first();
        guest.additionalTickets = tickets.mid(1);
    }
    ScanResult result;
    result.visitorId = QStringLiteral("v-7");
    result.guestInfo = guest;
    result.settings = ScannerSettings();
    return result;
}

// The record the check-in page would hand the panel, in the palette in force.
QVariant view(const ScanResult &result, std::optional<CheckinMode> successMode, const QColor &fill)
{
    ScanResultView::Context context;
    context.successMode = successMode;
    context.fillColor = fill;
    context.palette = getIt<ThemeModel>().config();
    // The translation service is fetched on each call, not captured, so it always uses the locator
    // in force.
    context.translate = [](const QString &key) { return getIt<LocalizationService>().translate(key); };
    return QVariant::fromValue(ScanResultView::build(result, context));
}

int repeaterCount(QQuickItem *row)
{
    int tags = 0;
    for (QQuickItem *child : row->childItems())
        if (QByteArray(child->metaObject()->className()).startsWith("TicketItem"))
            ++tags;
    return tags;
}

// The labels of the tags in a ticket row, left to right.
QStringList tagLabels(QQuickItem *row)
{
    QStringList labels;
    for (QQuickItem *child : row->childItems())
        if (QObject *label = child->findChild<QObject *>(QStringLiteral("ticketLabel")))
            labels << label->property("text").toString();
    return labels;
}

struct Station
{
    Station()
    {
        // Each test builds its own Station, so the locator's services start fresh and do not carry
        // state between tests.
        env.setupLocator();
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), germanTable());
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
    }
    TestEnvironment env;
};
} // namespace

class TestScannerOverlays : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Set before any engine loads controls, since the style must be chosen before first use.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void defaultPanel()
    {
        Station station;
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkInAndOut;
        settings.escortCheckinMode = EscortCheckinMode::all;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        getIt<ClientCardModel>().setEventName(QStringLiteral("Sommerfest 2026 im Palmengarten"));

        Host host(QStringLiteral("ScannerOverlayDefault"), 200);
        QVERIFY(host.window);
        // Built before the settings arrive: the loading text twice.
        QCOMPARE(host.text("modesLine"), QStringLiteral("Lädt …  |  Lädt …"));
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        // Polls, because the modes line updates only after the settings reach the panel.
        QTRY_COMPARE(host.text("modesLine"), QStringLiteral("Ein- und Auschecken  |  Alle Personen"));
        QCOMPARE(host.text("title"), QStringLiteral("Bereit zum Scannen"));
        QVERIFY(host.find("eventLine")->isVisible());
        QCOMPARE(host.text("eventLine"), QStringLiteral("Kundenkarten buchen auf: Sommerfest 2026 im Palmengarten"));
        host.save(QStringLiteral("overlay-default"));

        // The old-style SIGNAL macro names the panel's QML-declared signal by its signature.
        QSignalSpy settingsRequested(host.panel(), SIGNAL(settingsRequested()));
        host.click(host.find("settingsButton"));
        // Compared without polling, so the signal must be emitted during the click itself.
        QCOMPARE(settingsRequested.count(), 1);

        // A change of account empties the client card event: the line goes at once.
        getIt<ClientCardModel>().setEventName(QString());
        // No polling: clearing the event name hides the line synchronously.
        QVERIFY(!host.find("eventLine")->isVisible());
    }

    void successPanel()
    {
        Station station;
        Host host(QStringLiteral("ScannerOverlaySuccess"), 430);
        QVERIFY(host.window);
        QObject *panel = host.panel();
        ScanResult guest = result(QStringLiteral("Dr. Henrike"), QStringLiteral("Obermayer-Lindqvist"), threeTickets);
        guest.guestInfo->company = QStringLiteral("Quorvel GmbH");
        guest.guestInfo->position = QStringLiteral("Leitung Empfang");
        guest.guestInfo->internalNote = QStringLiteral("Bringt Präsentationstechnik mit");
        guest.guestInfo->eventInternalNote = QStringLiteral("Tisch 7");
        guest.guestInfo->vip = true;
        Seat seat;
        seat.total = QStringLiteral("Reihe 4, Platz 12");
        seat.infoText = QStringLiteral("Eingang Nord");
        guest.guestInfo->ticket->chair = seat;
        guest.labelPath = QStringLiteral("proxy/api/public/labels/v-7");
        const QColor green = QColor::fromRgba(0xFF00C853);
        // Check-out mode sets the badge text, and the fill colour becomes the panel's own colour.
        panel->setProperty("view", view(guest, CheckinMode::checkOut, green));
        panel->setProperty("overlayVisible", true);
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        QCOMPARE(host.text("badgeText"), QStringLiteral("AUSGECHECKT"));
        QCOMPARE(host.text("guestName"), QStringLiteral("Dr. Henrike Obermayer-Lindqvist"));
        QCOMPARE(host.text("subtitle"), QStringLiteral("Quorvel GmbH, Leitung Empfang"));
        QCOMPARE(host.text("seatTotal"), QStringLiteral("Reihe 4, Platz 12"));
        QVERIFY(host.find("vipCrown")->isVisible());
        // Three tickets: two tags and the "more" icon.
        QCOMPARE(repeaterCount(host.find("ticketRow")), 2);
        // The unnamed second ticket shows the fallback label.
        QCOMPARE(tagLabels(host.find("ticketRow")), (QStringList{"Tageskarte", "Ticket ohne Name"}));
        QVERIFY(host.find("moreIcon")->isVisible());
        QCOMPARE(host.find("seatDivider")->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(qobject_cast<QQuickItem *>(panel)->property("color").value<QColor>(), green);
        host.save(QStringLiteral("overlay-success-light"));

        // The neutral colour after the green, in the dark theme.
        getIt<ThemeModel>().setThemeMode(QStringLiteral("dark"));
        // Rebuilt so the dark palette is used, with that palette's overlay background as the fill;
        // the short wait lets the frame redraw.
        panel->setProperty("view", view(guest, CheckinMode::checkOut, getIt<ThemeModel>().config().backgroundOverlay));
        QTest::qWait(50);
        host.save(QStringLiteral("overlay-success-dark"));
        // Back to light, so the steps that follow compare against the light palette.
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));

        // Two tickets: both tags, no icon.
        panel->setProperty("view", view(result(QStringLiteral("Ada"), {}, threeTickets.mid(0, 2)), CheckinMode::checkIn, green));
        QCOMPARE(repeaterCount(host.find("ticketRow")), 2);
        QVERIFY(!host.find("moreIcon")->isVisible());
        QCOMPARE(host.text("badgeText"), QStringLiteral("EINGECHECKT"));
        panel->setProperty("view", view(guest, CheckinMode::checkOut, green));

        // The print chooser offers the name tag only; choosing it closes the chooser.
        QSignalSpy printRequested(panel, SIGNAL(printRequested()));
        QSignalSpy detailsRequested(panel, SIGNAL(detailsRequested()));
        // labelPath is set on this guest, so the print button is shown.
        host.click(host.find("printButton"));
        QObject *chooser = host.find<QObject>("printChooser");
        QTRY_VERIFY(chooser->property("opened").toBool());
        QVERIFY(host.find("printNameTagButton")->isVisible());
        QVERIFY(!host.find("printTicketButton")->isVisible());
        host.click(host.find("printNameTagButton"));
        QCOMPARE(printRequested.count(), 1);
        // Polls, since the chooser stays visible until it has finished closing.
        QTRY_VERIFY(!chooser->property("visible").toBool());

        host.click(host.find("detailsButton"));
        QCOMPARE(detailsRequested.count(), 1);

        // Squeezed by its container, the content scrolls inside the card.
        QQuickItem *scroller = host.find("overlayScroller");
        // At 430 px the content fits, so the scroller is not interactive; at 220 it no longer
        // fits, and scrolling turns on.
        QVERIFY(!scroller->property("interactive").toBool());
        qobject_cast<QQuickItem *>(panel)->setHeight(220);
        QVERIFY(scroller->property("interactive").toBool());

        // Without the print offer the print button goes; hidden, the panel draws no content.
        guest.labelPath.clear();
        panel->setProperty("view", view(guest, CheckinMode::checkOut, green));
        QVERIFY(!host.find("printButton")->isVisible());
        panel->setProperty("overlayVisible", false);
        QVERIFY(!host.find("overlayScroller")->isVisible());
    }

    // Markup in a guest's record is data: shown literally, never rendered, never fetched.
    void markupInRecordsIsShownAsText()
    {
        Station station;
        // A local listener stands in for any image host. Any attempt to fetch an image URL in the
        // markup would leave a pending connection on it.
        QTcpServer images;
        QVERIFY(images.listen(QHostAddress::LocalHost));
        const QString image = QStringLiteral("<img src=\"http://127.0.0.1:%1/pixel.png\">").arg(images.serverPort());
        Host host(QStringLiteral("ScannerOverlaySuccess"), 430);
        QVERIFY(host.window);
        QObject *panel = host.panel();
        ScanResult guest = result(QStringLiteral("<b>Ada</b>"), image, {ticket(QStringLiteral("<i>Loge</i>") + image)});
        guest.guestInfo->company = QStringLiteral("<h1>Quorvel</h1>");
        guest.guestInfo->internalNote = QStringLiteral("<a href=\"http://127.0.0.1/\">Notiz</a>");
        Seat seat;
        seat.total = QStringLiteral("<u>Reihe 1</u>");
        guest.guestInfo->ticket->chair = seat;
        panel->setProperty("view", view(guest, CheckinMode::checkIn, QColor::fromRgba(0xFF00C853)));
        panel->setProperty("overlayVisible", true);
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        // The name line joins first and last name with one space. Each expected text equals the
        // raw input, tags included.
        const QList<std::pair<const char *, QString>> lines{{"guestName", QStringLiteral("<b>Ada</b> ") + image},
                                                            {"subtitle", QStringLiteral("<h1>Quorvel</h1>")},
                                                            {"internalNote", QStringLiteral("<a href=\"http://127.0.0.1/\">Notiz</a>")},
                                                            {"seatTotal", QStringLiteral("<u>Reihe 1</u>")}};
        for (const auto &[name, text] : lines) {
            QQuickItem *item = host.find(name);
            QCOMPARE(item->property("text").toString(), text);
            QCOMPARE(item->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QQuickItem *row = host.find("ticketRow");
        QCOMPARE(tagLabels(row), QStringList{QStringLiteral("<i>Loge</i>") + image});
        for (QQuickItem *child : row->childItems())
            if (QObject *label = child->findChild<QObject *>(QStringLiteral("ticketLabel")))
                QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
        host.save(QStringLiteral("overlay-success-markup"));
        // Gives any image load time to reach the listener before it is checked.
        QTest::qWait(200);
        QVERIFY(!images.hasPendingConnections());

        // The failure panel shows the server's message the same way.
        Host failure(QStringLiteral("ScannerOverlayFailure"), 400);
        QVERIFY(failure.window);
        failure.panel()->setProperty("message", QStringLiteral("<b>Fehler</b>") + image);
        failure.panel()->setProperty("overlayVisible", true);
        QVERIFY(QTest::qWaitForWindowExposed(failure.window.get()));
        QCOMPARE(failure.find("message")->property("textFormat").toInt(), int(Qt::PlainText));
        QTest::qWait(200);
        QVERIFY(!images.hasPendingConnections());

        // Help texts are Markdown on purpose; an image such a text names is still never fetched.
        Host help(QStringLiteral("SettingsInfoModal"), 300);
        QVERIFY(help.window);
        // The Markdown names an image on the listening port, so a fetch would show as a pending
        // connection.
        help.panel()->setProperty("markdown", QStringLiteral("**Hilfe** ![Bild](http://127.0.0.1:%1/help.png)").arg(images.serverPort()));
        QVERIFY(QTest::qWaitForWindowExposed(help.window.get()));
        QTest::qWait(300);
        QVERIFY(!images.hasPendingConnections());
    }

    // Nothing below the name: both dividers vanish into the fill; a VIP without a name keeps the crown.
    void bareSuccessPanel()
    {
        Station station;
        Host host(QStringLiteral("ScannerOverlaySuccess"), 430);
        QVERIFY(host.window);
        QObject *panel = host.panel();
        // The fill colour, which the ticket divider is expected to take on.
        const QColor fill = QColor::fromRgba(0xFF6D757A);
        // Both names are left empty, so the guest has no name fields at all.
        ScanResult guest = result({}, {});
        guest.guestInfo->vip = true;
        panel->setProperty("view", view(guest, CheckinMode::checkIn, fill));
        panel->setProperty("overlayVisible", true);
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QCOMPARE(host.text("badgeText"), QStringLiteral("EINGECHECKT"));
        QVERIFY(host.find("vipCrown")->isVisible());
        QCOMPARE(host.text("guestName"), QString());
        QVERIFY(!host.find("subtitle")->isVisible());
        QVERIFY(!host.find("internalNote")->isVisible());
        QVERIFY(!host.find("seatDivider")->isVisible());
        // The divider takes the fill colour, so it blends in; the seat divider is hidden outright.
        QCOMPARE(host.find("ticketDivider")->property("color").value<QColor>(), fill);
        QCOMPARE(repeaterCount(host.find("ticketRow")), 0);
        host.save(QStringLiteral("overlay-success-bare"));
    }

    void ticketSuccessPanel()
    {
        Station station;
        Host host(QStringLiteral("ScannerOverlayTicketSuccess"), 430);
        QVERIFY(host.window);
        QObject *panel = host.panel();
        ScanResult card = result(QStringLiteral("Jonas"), QStringLiteral("Albrecht"), threeTickets.mid(0, 1));
        // Marks the result as a ticket scan, which selects the ticket wording for the badge and
        // the details button.
        card.isTicketScan = true;
        card.guestInfo->internalNote = QStringLiteral("Mehrfachkarte Messe");
        TicketCheckinResponse response;
        // maxCheckins is left unset here; it is set in the second half.
        response.checkinCount = 2;
        card.ticketResponse = response;
        const QColor green = QColor::fromRgba(0xFF00C853);
        panel->setProperty("view", view(card, CheckinMode::checkIn, green));
        panel->setProperty("overlayVisible", true);
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));

        QCOMPARE(host.text("badgeText"), QStringLiteral("TICKET ENTWERTET"));
        QVERIFY(!host.find("vipCrown")->isVisible());
        QCOMPARE(host.text("usageLine"), QStringLiteral("2 von null Entwertungen"));
        // With no chair on the ticket, the seat line shows the translated NO_SEAT text.
        QCOMPARE(host.text("seatLine"), QStringLiteral("Kein Sitzplatz"));
        QCOMPARE(host.text("detailsButton"), QStringLiteral("Ticket-Details"));
        QVERIFY(!host.find("moreIcon")->isVisible());
        host.save(QStringLiteral("overlay-ticket-success"));

        response.maxCheckins = 10;
        response.checkinCount = 3;
        // The same response with a maximum of 10 and a count of 3 gives "3 von 10".
        card.ticketResponse = response;
        Seat seat;
        seat.total = QStringLiteral("Halle 2, Block C");
        card.guestInfo->ticket->chair = seat;
        panel->setProperty("view", view(card, CheckinMode::checkIn, green));
        // Read without polling: the new view updates the labels synchronously.
        QCOMPARE(host.text("usageLine"), QStringLiteral("3 von 10 Entwertungen"));
        QCOMPARE(host.text("seatLine"), QStringLiteral("Halle 2, Block C"));

        QSignalSpy detailsRequested(panel, SIGNAL(detailsRequested()));
        host.click(host.find("detailsButton"));
        QCOMPARE(detailsRequested.count(), 1);
    }

    void failurePanel()
    {
        Station station;
        Host host(QStringLiteral("ScannerOverlayFailure"), 400);
        QVERIFY(host.window);
        QObject *panel = host.panel();
        // The failure panel takes a plain message property rather than a built view record.
        panel->setProperty("message", QStringLiteral("Der Gast ist bereits eingecheckt."));
        panel->setProperty("overlayVisible", true);
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QSignalSpy resetRequested(panel, SIGNAL(resetRequested()));
        QSignalSpy detailsRequested(panel, SIGNAL(detailsRequested()));

        // No known guest: only the reset button.
        QVERIFY(host.find("resetButton")->isVisible());
        QVERIFY(!host.find("detailsButton")->isVisible());
        host.click(host.find("resetButton"));
        QCOMPARE(resetRequested.count(), 1);

        // Only with a known guest does the details button appear.
        panel->setProperty("guestKnown", true);
        QVERIFY(host.find("detailsButton")->isVisible());
        host.click(host.find("detailsButton"));
        QCOMPARE(detailsRequested.count(), 1);
        host.save(QStringLiteral("overlay-failure"));
    }

    // The guest details page's own uses: both choices, and a long ticket name cut short.
    void printChooserAndTicketTag()
    {
        Station station;
        // A Row stands in as the panel, 56 px tall in a 400 px window so the chooser has room.
        // body adds the print button and two tags as children of the Row.
        Host host(QStringLiteral("Row"), 56, 400,
                  QStringLiteral("spacing: 12; PrintAllIconButton { objectName: \"printButton\" }"
                                 " TicketItem { objectName: \"longTag\"; label: \"Premium-Wochenendticket mit Parkplatz und Lounge\" }"
                                 " TicketItem { objectName: \"largeTag\"; large: true; label: \"VIP\"; textColor: \"#2962FF\" }"));
        QVERIFY(host.window);
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get()));
        QQuickItem *longTag = host.find("longTag");
        // A long label is capped at 150 px of tag width and reported as truncated.
        QVERIFY(longTag->width() <= 150);
        QVERIFY(longTag->findChild<QObject *>(QStringLiteral("ticketLabel"))->property("truncated").toBool());
        // The large variant is taller than the normal one.
        QVERIFY(host.find("largeTag")->height() > longTag->height());

        QObject *button = host.find<QObject>("printButton");
        QSignalSpy nameTag(button, SIGNAL(nameTagRequested()));
        QSignalSpy ticket(button, SIGNAL(ticketRequested()));
        QObject *chooser = host.find<QObject>("printChooser");
        host.click(host.find("printButton"));
        QTRY_VERIFY(chooser->property("opened").toBool());
        QVERIFY(host.find("printTicketButton")->isVisible());
        QCOMPARE(host.text("printTicketButton"), QStringLiteral("Ticket drucken"));
        host.save(QStringLiteral("print-chooser"));
        host.click(host.find("printTicketButton"));
        QCOMPARE(ticket.count(), 1);
        // Choosing the ticket emits only ticketRequested, never nameTagRequested.
        QCOMPARE(nameTag.count(), 0);
        QTRY_VERIFY(!chooser->property("visible").toBool());
    }
};

QTEST_MAIN(TestScannerOverlays)
#include "tst_scanner_overlays.moc"
