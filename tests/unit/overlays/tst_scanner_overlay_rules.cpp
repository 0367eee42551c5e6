/*
 * Checks the static functions of ScannerOverlayRules on QVariant input shaped like the data handed
 * over from QML: the badge text for an action name, the ticket tags and the more flag, the usage
 * line, and the maps returned by successView and ticketSuccessView. Tickets, seats and check-in
 * responses are built as QVariantMaps with optional keys, so the rows can tell apart a missing
 * key, a key holding a null variant, and an empty or text-typed value. The same neutral-panel
 * tests of ScannerOverlayDefaultState run here too. They, and ticketSuccessView, set up the
 * locator and a localisation table before the first lookup.
 */
#include "di/locator.h"
#include "entities/quorvel/ticket/ticket.h"
#include "memory_key_value_store.h"
#include "modules/scanner/scanner_overlay_default_state.h"
#include "modules/scanner/scanner_overlay_rules.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Fill colour given to successView; a hidden divider must come back in exactly this colour.
const QColor fill = QColor::fromRgba(0xFF6D757A);
// Line colour given to successView; a visible divider must come back in this colour.
const QColor line = QColor::fromRgba(0xFFFFFFFF);
// The colour the tests expect for a tag whose own colour is missing, null, invalid or empty.
const QRgb green = 0xFF00C853;

// An invalid QVariant leaves the key out, while the null variant puts the key in with a null
// value, so the rows cover both cases.
QVariantMap ticket(const QVariant &name, const QVariant &colour = QVariant())
{
    QVariantMap map;
    if (name.isValid())
        map.insert(QStringLiteral("displayName"), name);
    if (colour.isValid())
        map.insert(QStringLiteral("color"), colour);
    return map;
}

QVariantList namedTickets(int count)
{
    QVariantList list;
    for (int i = 1; i <= count; ++i)
        list.append(ticket(QStringLiteral("T%1").arg(i), QColor(Qt::blue)));
    return list;
}

// seat({}) gives an empty map, and seat("") gives a total that is present but empty.
QVariantMap seat(const QVariant &total, const QVariant &infoText = QVariant())
{
    QVariantMap map;
    if (total.isValid())
        map.insert(QStringLiteral("total"), total);
    if (infoText.isValid())
        map.insert(QStringLiteral("infoText"), infoText);
    return map;
}

// A variant that holds nullptr, standing for a null sent from QML. It differs from a default,
// invalid QVariant.
const QVariant null = QVariant::fromValue(nullptr);

// The texts the panels look up, in German and English.
Json germanTable()
{
    return Json{{"FORMS", {{"LOADING", "Lädt …"}}},
                {"NO_SEAT", "Kein Sitzplatz"},
                {"SCANNER", {{"REBOOK_EVENT_INFOTEXT", "Kundenkarten für:"}}},
                {"CHECKIN_MODE", {{"CHECK_IN", "Check-in"}, {"CHECK_IN_OR_OUT", "Ein/Aus"}}},
                {"ESCORT_MODE", {{"EXPLICIT", "Gescannte Person"}, {"ALL", "Alle"}}}};
}

Json englishTable()
{
    return Json{{"FORMS", {{"LOADING", "Loading"}}},
                {"NO_SEAT", "No seat"},
                {"SCANNER", {{"REBOOK_EVENT_INFOTEXT", "Client cards for:"}}},
                {"CHECKIN_MODE", {{"CHECK_IN", "Check-in"}, {"CHECK_IN_OR_OUT", "In/Out"}}},
                {"ESCORT_MODE", {{"EXPLICIT", "Scanned person"}, {"ALL", "Everybody"}}}};
}

void storeModes(CheckinMode checkin, EscortCheckinMode escort)
{
    ScannerSettings settings;
    settings.checkinMode = checkin;
    settings.escortCheckinMode = escort;
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
}
} // namespace

class TestScannerOverlayRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void actionLabel_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("badge");
        // Only the exact German check-out wording gives the check-out badge. A different case, a
        // trailing blank or another language all give the check-in badge.
        QTest::newRow("exact check-out wording") << QStringLiteral("Ausgecheckt") << QStringLiteral("AUSGECHECKT");
        QTest::newRow("lower case") << QStringLiteral("ausgecheckt") << QStringLiteral("EINGECHECKT");
        QTest::newRow("trailing blank") << QStringLiteral("Ausgecheckt ") << QStringLiteral("EINGECHECKT");
        QTest::newRow("other translation of check-out") << QStringLiteral("Checked out") << QStringLiteral("EINGECHECKT");
        QTest::newRow("check-in") << QStringLiteral("Eingecheckt") << QStringLiteral("EINGECHECKT");
        QTest::newRow("no action name") << QString() << QStringLiteral("EINGECHECKT");
    }
    void actionLabel()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, badge);
        QCOMPARE(ScannerOverlayRules::actionLabel(actionName), badge);
        // successView must put the same badge text into its map as actionLabel returns.
        QCOMPARE(ScannerOverlayRules::successView(actionName, {}, {}, {}, {}, {}, fill, line).value("badge").toString(), badge);
    }

    void ticketRow_data()
    {
        QTest::addColumn<QVariant>("tickets");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QRgb>>("colours");
        QTest::addColumn<bool>("more");

        const QRgb blue = QColor(Qt::blue).rgba();
        // A missing value, a null value and an empty list all give no tags and no more flag.
        QTest::newRow("nothing") << QVariant() << QStringList() << QList<QRgb>() << false;
        QTest::newRow("null") << null << QStringList() << QList<QRgb>() << false;
        QTest::newRow("empty list") << QVariant(QVariantList()) << QStringList() << QList<QRgb>() << false;
        QTest::newRow("two: all") << QVariant(namedTickets(2)) << QStringList{"T1", "T2"} << QList<QRgb>{blue, blue} << false;
        QTest::newRow("three: two and more") << QVariant(namedTickets(3)) << QStringList{"T1", "T2"} << QList<QRgb>{blue, blue} << true;
        QTest::newRow("five: two and more") << QVariant(namedTickets(5)) << QStringList{"T1", "T2"} << QList<QRgb>{blue, blue} << true;
        QTest::newRow("no name, no colour")
            << QVariant(QVariantList{ticket(QVariant())}) << QStringList{"Ticket ohne Name"} << QList<QRgb>{green} << false;
        QTest::newRow("empty name, invalid colour")
            << QVariant(QVariantList{ticket(QString(), QColor())}) << QStringList{"Ticket ohne Name"} << QList<QRgb>{green} << false;
        QTest::newRow("null name and colour")
            << QVariant(QVariantList{ticket(null, null)}) << QStringList{"Ticket ohne Name"} << QList<QRgb>{green} << false;
        // A colour given as a text code is parsed as well, which gives the opaque colour the row
        // expects.
        QTest::newRow("colour written as text (made in QML)")
            << QVariant(QVariantList{ticket(QStringLiteral("Loge"), QStringLiteral("#112233"))}) << QStringList{"Loge"}
            << QList<QRgb>{0xFF112233} << false;

        // The form the check-in page really hands over.
        Ticket named;
        named.displayName = QStringLiteral("Tageskarte");
        named.color = Ticket::getColorFromColorCode(QStringLiteral("#FF0039"));
        Ticket bare;
        bare.id = QStringLiteral("t-2");
        QTest::newRow("from ticket records") << QVariant(QVariantList{named.toVariant(), bare.toVariant()})
                                             << QStringList{"Tageskarte", "Ticket ohne Name"} << QList<QRgb>{0xFFFF0039, green} << false;
    }
    void ticketRow()
    {
        QFETCH(QVariant, tickets);
        QFETCH(QStringList, labels);
        QFETCH(QList<QRgb>, colours);
        QFETCH(bool, more);

        const QVariantList tags = ScannerOverlayRules::ticketTags(tickets);
        QStringList shownLabels;
        QList<QRgb> shownColours;
        for (const QVariant &tag : tags) {
            shownLabels << tag.toMap().value("label").toString();
            shownColours << tag.toMap().value("color").value<QColor>().rgba();
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownColours, colours);
        QCOMPARE(ScannerOverlayRules::hasMoreTickets(tickets), more);
    }

    void usageLine_data()
    {
        QTest::addColumn<QVariant>("response");
        QTest::addColumn<QString>("text");
        TicketCheckinResponse both;
        both.checkinCount = 3;
        both.maxCheckins = 10;
        TicketCheckinResponse noMaximum;
        noMaximum.checkinCount = 1;
        // labelAsset is an extra field, and it leaves the usage line unchanged.
        noMaximum.labelAsset = QStringLiteral("labels/1.pdf");
        QTest::newRow("both numbers") << QVariant(both.toVariant()) << QStringLiteral("3 von 10 Entwertungen");
        QTest::newRow("no maximum") << QVariant(noMaximum.toVariant()) << QStringLiteral("1 von null Entwertungen");
        QTest::newRow("empty response") << QVariant(TicketCheckinResponse().toVariant()) << QStringLiteral("null von null Entwertungen");
        QTest::newRow("no response") << QVariant() << QStringLiteral("null von null Entwertungen");
        // A count of zero is printed as 0, not as the missing-number word.
        QTest::newRow("zero is a number")
            << QVariant(QVariantMap{{"checkinCount", 0}, {"maxCheckins", 1}}) << QStringLiteral("0 von 1 Entwertungen");
        // A count that arrives as a double is printed without a fraction, and a null maximum
        // counts as missing.
        QTest::newRow("numbers from QML (doubles), null maximum")
            << QVariant(QVariantMap{{"checkinCount", 2.0}, {"maxCheckins", null}}) << QStringLiteral("2 von null Entwertungen");
    }
    void usageLine()
    {
        QFETCH(QVariant, response);
        QFETCH(QString, text);
        QCOMPARE(ScannerOverlayRules::usageLine(response), text);
    }

    // What the success panel shows and how its two dividers are drawn.
    void successView_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("internalNote");
        QTest::addColumn<QString>("eventNote");
        QTest::addColumn<QVariant>("seat");
        QTest::addColumn<QVariant>("tickets");
        QTest::addColumn<QString>("shownLines");     // s = subtitle, i = internal note, e = event note, t = total, n = info text
        QTest::addColumn<bool>("seatDivider");       // present at all
        QTest::addColumn<bool>("seatDividerSeen");   // in the line colour, not the fill
        QTest::addColumn<bool>("ticketDividerSeen");

        const QString none;
        const QString company = QStringLiteral("Quorvel GmbH");
        const QString note = QStringLiteral("Backstage");
        // Across these rows, the seat divider takes the line colour only when a subtitle or note
        // is shown. The ticket divider takes it only when there are tickets or the seat has a
        // non-empty total or info text.
        QTest::newRow("bare guest: both dividers in the fill")
            << none << none << none << QVariant() << QVariant() << "" << false << false << false;
        QTest::newRow("null seat, empty lists")
            << none << none << none << null << QVariant(QVariantList()) << "" << false << false << false;
        // A seat map with no keys counts as having no seat, and it lights neither divider.
        QTest::newRow("seat without total and info text")
            << none << none << none << QVariant(seat({})) << QVariant() << "" << false << false << false;
        QTest::newRow("seat only: its divider hidden in the fill")
            << none << none << none << QVariant(seat("Reihe 4, Platz 12")) << QVariant() << "t" << true << false << true;
        QTest::newRow("subtitle and seat")
            << company << none << none << QVariant(seat("Reihe 4, Platz 12", "Eingang Nord")) << QVariant() << "stn" << true << true << true;
        QTest::newRow("internal note and info text only")
            << none << note << none << QVariant(seat(QVariant(), "Eingang Nord")) << QVariant() << "in" << true << true << true;
        QTest::newRow("event note and tickets, no seat")
            << none << none << note << QVariant() << QVariant(namedTickets(1)) << "e" << false << true << true;
        QTest::newRow("tickets only")
            << none << none << none << QVariant() << QVariant(namedTickets(3)) << "" << false << false << true;
        // A present but empty total draws the seat divider, but is not enough to show the ticket divider.
        QTest::newRow("empty total")
            << company << none << none << QVariant(seat("")) << QVariant() << "st" << true << true << false;
        // Null values count as absent, so a null total, unlike an empty one, draws no seat
        // divider.
        QTest::newRow("null total and info text")
            << company << none << none << QVariant(seat(null, null)) << QVariant() << "s" << false << true << false;
    }
    void successView()
    {
        QFETCH(QString, subtitle);
        QFETCH(QString, internalNote);
        QFETCH(QString, eventNote);
        QFETCH(QVariant, seat);
        QFETCH(QVariant, tickets);
        QFETCH(QString, shownLines);
        QFETCH(bool, seatDivider);
        QFETCH(bool, seatDividerSeen);
        QFETCH(bool, ticketDividerSeen);

        // The action name is fixed, because these rows check only the lines and the dividers.
        const QVariantMap view = ScannerOverlayRules::successView(QStringLiteral("Eingecheckt"), subtitle, internalNote,
                                                                  eventNote, seat, tickets, fill, line);
        QString shown;
        // Each flag that is set adds its letter in a fixed order, so the result compares directly
        // with the shownLines column.
        for (const auto &[key, letter] : {std::pair{"subtitleShown", 's'}, {"internalNoteShown", 'i'}, {"eventNoteShown", 'e'},
                                          {"seatTotalShown", 't'}, {"seatInfoShown", 'n'}})
            if (view.value(QLatin1String(key)).toBool())
                shown += QLatin1Char(letter);
        QCOMPARE(shown, shownLines);
        QCOMPARE(view.value("seatDividerShown").toBool(), seatDivider);
        QCOMPARE(view.value("seatDividerColor").value<QColor>(), seatDividerSeen ? line : fill);
        QCOMPARE(view.value("ticketDividerColor").value<QColor>(), ticketDividerSeen ? line : fill);
    }

    void ticketSuccessView_data()
    {
        QTest::addColumn<QVariant>("seat");
        QTest::addColumn<QString>("seatLine");
        QTest::addColumn<QString>("seatInfoText");
        QTest::newRow("no seat") << QVariant() << QStringLiteral("Kein Sitzplatz") << QString();
        QTest::newRow("null seat") << null << QStringLiteral("Kein Sitzplatz") << QString();
        QTest::newRow("seat without total") << QVariant(seat(QVariant(), "Balkon")) << QStringLiteral("Kein Sitzplatz") << QStringLiteral("Balkon");
        QTest::newRow("seat with total") << QVariant(seat("Reihe 1, Platz 3")) << QStringLiteral("Reihe 1, Platz 3") << QString();
        QTest::newRow("both") << QVariant(seat("Reihe 1, Platz 3", "Balkon")) << QStringLiteral("Reihe 1, Platz 3") << QStringLiteral("Balkon");
    }
    void ticketSuccessView()
    {
        QFETCH(QVariant, seat);
        QFETCH(QString, seatLine);
        QFETCH(QString, seatInfoText);
        // ticketSuccessView needs the locator and the German table. Without a total, its seat line
        // falls back to the no-seat text from that table.
        TestEnvironment env;
        env.setupLocator();
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), germanTable());

        // Four tickets give two tags plus the more flag. The response has a count but no maximum,
        // which yields "4 von null".
        const QVariantMap view = ScannerOverlayRules::ticketSuccessView(QStringLiteral("Firma"), {}, QStringLiteral("Notiz"), seat,
                                                                        namedTickets(4), QVariantMap{{"checkinCount", 4}});
        // On this path the badge is always the used-ticket text, with no action name involved.
        QCOMPARE(view.value("badge").toString(), QStringLiteral("TICKET ENTWERTET"));
        QCOMPARE(view.value("seatLine").toString(), seatLine);
        QCOMPARE(view.value("seatInfoText").toString(), seatInfoText);
        QCOMPARE(view.value("usageLine").toString(), QStringLiteral("4 von null Entwertungen"));
        QVERIFY(view.value("subtitleShown").toBool());
        QVERIFY(!view.value("internalNoteShown").toBool());
        QVERIFY(view.value("eventNoteShown").toBool());
        QCOMPARE(view.value("tags").toList().size(), 2);
        QVERIFY(view.value("moreTickets").toBool());
    }

    // The neutral panel: loading text first, then the stored modes; both lines follow the language.
    void defaultPanelModes_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("modes");
        QTest::newRow("stored modes") << false << QStringLiteral("Ein/Aus  |  Alle");
        // A setting naming no mode keeps the loading text (and every scan names the damage).
        QTest::newRow("damaged setting") << true << QStringLiteral("Lädt …  |  Lädt …");
    }
    void defaultPanelModes()
    {
        QFETCH(bool, damaged);
        QFETCH(QString, modes);
        // Each test builds its own environment, so the store, the locator and the log start empty.
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), germanTable());
        storeModes(CheckinMode::checkInAndOut, EscortCheckinMode::all);
        if (damaged)
            env.store().setString(ScannerSettingsService::escortCheckinModeKey, QStringLiteral("EscortCheckinMode.everybody"));

        ScannerOverlayDefaultState state;
        QSignalSpy changed(&state, &ScannerOverlayDefaultState::textsChanged);
        // Until the settings have been read, both halves of the modes line show the loading text.
        QCOMPARE(state.modesLine(), QStringLiteral("Lädt …  |  Lädt …"));
        QVERIFY(!state.settingsRead());
        if (damaged) {
            // Waits until the asynchronous load has logged the failure. After that the state is
            // still unread.
            QTRY_VERIFY(logText().contains(QStringLiteral("loadSettings(): Ex: Exception: No enum value with that name")));
            QVERIFY(!state.settingsRead());
            QCOMPARE(state.modesLine(), modes);
            return;
        }
        QTRY_VERIFY(state.settingsRead());
        QCOMPARE(state.modesLine(), modes);
        // Read once: a later change of the settings does not show on this panel.
        storeModes(CheckinMode::checkIn, EscortCheckinMode::explicitGuest);
        // The new language is applied to the modes read the first time, not to the modes stored
        // just before.
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("en"), englishTable());
        QCOMPARE(state.modesLine(), QStringLiteral("In/Out  |  Everybody"));
        // At least two signals are expected: one when the settings are read and one for the change
        // of language.
        QVERIFY(changed.count() >= 2);
    }

    void defaultPanelEventLine()
    {
        TestEnvironment env;
        env.setupLocator();
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), germanTable());
        ClientCardModel &clientCard = getIt<ClientCardModel>();
        // Starts with an empty event name, so the line starts hidden.
        clientCard.setEventName(QString());
        ScannerOverlayDefaultState state;
        QSignalSpy changed(&state, &ScannerOverlayDefaultState::textsChanged);
        QCOMPARE(state.eventLine(), QString());
        QVERIFY(!state.eventLineShown());

        clientCard.setEventName(QStringLiteral("Sommerfest 2026"));
        // Each change of the event name emits textsChanged exactly once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.eventLine(), QStringLiteral("Kundenkarten für: Sommerfest 2026"));
        QVERIFY(state.eventLineShown());

        getIt<LocalizationService>().setCurrentTable(QStringLiteral("en"), englishTable());
        // A change of language also emits once, and the event line's prefix follows the new table.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(state.eventLine(), QStringLiteral("Client cards for: Sommerfest 2026"));

        // A change of account empties the name: the line goes at once.
        clientCard.setEventName(QString());
        QCOMPARE(changed.count(), 3);
        QCOMPARE(state.eventLine(), QString());
        QVERIFY(!state.eventLineShown());
    }
};

// Creates the application object that the QSignalSpy and QTRY checks need, then runs the slots.
QTEST_MAIN(TestScannerOverlayRules)
#include "tst_scanner_overlay_rules.moc"
