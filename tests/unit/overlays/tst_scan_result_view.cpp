/*
 * Checks that ScanResultView::build turns an optional ScanResult and a Context into the fields of
 * the result panel: the badge's kind, text and colour, the ticket tags, the usage line, the seat
 * and note lines, the divider colours and the guest name. It also checks that KioskCardView and
 * NfcWriterView shorten very long guest texts, and that ScannerOverlayDefaultState builds its
 * modes line and event line from the stored settings, the ClientCardModel and the current
 * localisation table. The helpers in the anonymous namespace turn short specs into Tickets, Seats,
 * parties and guest ScanResults, so each data row fits on one line. The default-panel tests call
 * TestEnvironment::setupLocator before any getIt lookup, and they set a table through
 * LocalizationService before they create the state.
 */
#include "di/locator.h"
#include "entities/quorvel/ticket/ticket.h"
#include "memory_key_value_store.h"
#include "base/bounded_text.h"
#include "modules/kiosk/kiosk_card_view.h"
#include "modules/nfc/nfc_writer_view.h"
#include "modules/scanner/scan_result_view.h"
#include "modules/scanner/scanner_overlay_default_state.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Panel fill colour, passed in both the Context and the palette; a divider the tests expect to be
// hidden must come back in exactly this colour.
const QColor fill = QColor::fromRgba(0xFF6D757A);
// Scanner text colour; a divider the tests expect to be visible must come back in this colour.
const QColor line = QColor::fromRgba(0xFFFFFFFF);
// Success colour of the palette. The badge always takes it, and a ticket tag whose own colour is
// missing or invalid falls back to it.
const QRgb green = 0xFF00C853;
// Colour given to every ticket made by namedTickets, so the tests can tell it apart from the green
// fallback.
const QRgb blue = 0xFF0000FF;

// Sets only the three palette fields these tests read (success, scanner text, overlay background)
// and leaves the rest at their defaults.
StyleConfig palette()
{
    StyleConfig palette;
    palette.successColor = QColor::fromRgba(green);
    palette.textScanner = line;
    palette.backgroundOverlay = fill;
    return palette;
}

// Without a successMode the success panel counts as not up, and the badge stays None with empty
// text, as the last badge row checks.
ScanResultView::Context context(std::optional<CheckinMode> successMode = std::nullopt)
{
    ScanResultView::Context context;
    context.successMode = successMode;
    context.fillColor = fill;
    context.palette = palette();
    // Knows only NO_SEAT, which it maps to the German no-seat text. Any other key comes back
    // unchanged.
    context.translate = [](const QString &key) {
        if (key == QLatin1String("NO_SEAT"))
            return QStringLiteral("Kein Sitzplatz");
        return key;
    };
    return context;
}

// Passing std::nullopt as the name leaves displayName absent, which is a different case from a
// present but empty name; the ticketRow rows check both.
Ticket ticket(std::optional<QString> name, std::optional<QColor> colour = std::nullopt)
{
    Ticket ticket;
    ticket.displayName = std::move(name);
    ticket.color = colour;
    return ticket;
}

// Makes tickets named T1 to T<count>, all in blue; a count of zero gives an empty list.
QList<Ticket> namedTickets(int count)
{
    QList<Ticket> list;
    for (int i = 1; i <= count; ++i)
        list.append(ticket(QStringLiteral("T%1").arg(i), QColor::fromRgba(blue)));
    return list;
}

// "total|infoText", a part "-" being absent; "" for no seat at all.
std::optional<Seat> seat(const QString &spec)
{
    // An empty spec means the guest has no seat at all. "-|-" still yields a Seat, with both
    // fields absent.
    if (spec.isEmpty())
        return std::nullopt;
    const QStringList parts = spec.split(QLatin1Char('|'));
    Seat seat;
    // A first part other than "-" is always stored, even when it is empty: "|-" gives a present
    // but empty total, and the "empty total" rows rely on that.
    if (parts.value(0) != QLatin1String("-"))
        seat.total = parts.value(0);
    // The size check matters for a spec without "|": "Reihe 4, Platz 12" gives a seat whose
    // infoText stays absent.
    if (parts.size() > 1 && parts.value(1) != QLatin1String("-"))
        seat.infoText = parts.value(1);
    return seat;
}

// A guest whose first ticket carries the seat; `tickets` more follow as additional tickets.
ScanResult guestResult(const QString &company, const QString &internalNote, const QString &eventNote,
                       const std::optional<Seat> &chair, const QList<Ticket> &tickets)
{
    GuestInfo guest;
    guest.firstName = QStringLiteral("Ada");
    guest.lastName = QStringLiteral("Lovelace");
    // Empty strings leave the optional fields unset, so a data row can mark a line as missing with
    // an empty QString.
    if (!company.isEmpty())
        guest.company = company;
    if (!internalNote.isEmpty())
        guest.internalNote = internalNote;
    if (!eventNote.isEmpty())
        guest.eventInternalNote = eventNote;
    QList<Ticket> all = tickets;
    if (chair) {
        // A seat needs a ticket to sit on. With no tickets, a blank Ticket is added to carry it,
        // so a seat-only guest still has one ticket, and that ticket lights the ticket divider in
        // successLines.
        if (all.isEmpty())
            all.append(Ticket());
        all.first().chair = chair;
    }
    // The first ticket becomes guest.ticket and the rest become additionalTickets. For example,
    // namedTickets(3) gives ticket T1 and additional tickets T2 and T3.
    if (!all.isEmpty()) {
        guest.ticket = all.first();
        if (all.size() > 1)
            guest.additionalTickets = all.mid(1);
    }
    ScanResult result;
    result.visitorId = QStringLiteral("v-1");
    result.guestInfo = guest;
    // Gives the result default settings so that successModeOf has something to read;
    // successModeNeedsSettings resets this on purpose.
    result.settings = ScannerSettings();
    return result;
}

// A party for the badge table: "M" or "m" for the main guest checked in or not, then escorts the
// same way; a "*" after a person selects it.
QList<GuestListElement> party(const QString &spec)
{
    // Worked example: "m*eE*" gives P0, the main guest, not checked in and selected; P1, an
    // escort, not checked in; and P2, an escort, checked in and selected.
    QList<GuestListElement> list;
    for (const QChar c : spec) {
        if (c == QLatin1Char('*')) {
            list.last().selected = true;
            continue;
        }
        GuestListElement person;
        // Names come from the list index, so the expected names in names_data are P0, P1 and so
        // on.
        person.name = QStringLiteral("P%1").arg(list.size());
        person.checkedIn = c.isUpper();
        // Only the first person in the spec is the main guest; everyone after it is an escort.
        person.isEscort = !list.isEmpty();
        list.append(person);
    }
    return list;
}

// The texts the neutral panel looks up, in German and English.
Json germanTable()
{
    // The nested objects give keys such as FORMS.LOADING and CHECKIN_MODE.CHECK_IN_OR_OUT, which
    // the expected modes and event lines are built from.
    return Json{{"FORMS", {{"LOADING", "Lädt …"}}},
                {"NO_SEAT", "Kein Sitzplatz"},
                {"SCANNER", {{"REBOOK_EVENT_INFOTEXT", "Kundenkarten für:"}}},
                {"CHECKIN_MODE", {{"CHECK_IN", "Check-in"}, {"CHECK_IN_OR_OUT", "Ein/Aus"}}},
                {"ESCORT_MODE", {{"EXPLICIT", "Gescannte Person"}, {"ALL", "Alle"}}}};
}

Json englishTable()
{
    // Same keys as germanTable with different wording, so a switch of language shows up in the
    // expected texts.
    return Json{{"FORMS", {{"LOADING", "Loading"}}},
                {"NO_SEAT", "No seat"},
                {"SCANNER", {{"REBOOK_EVENT_INFOTEXT", "Client cards for:"}}},
                {"CHECKIN_MODE", {{"CHECK_IN", "Check-in"}, {"CHECK_IN_OR_OUT", "In/Out"}}},
                {"ESCORT_MODE", {{"EXPLICIT", "Scanned person"}, {"ALL", "Everybody"}}}};
}

// Waits for the settings task to finish, so the store already holds the modes when a
// ScannerOverlayDefaultState is created afterwards. It needs the locator to be set up.
void storeModes(CheckinMode checkin, EscortCheckinMode escort)
{
    ScannerSettings settings;
    settings.checkinMode = checkin;
    settings.escortCheckinMode = escort;
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
}
} // namespace

// QTEST_MAIN runs each private slot once per row of its matching _data slot.
class TestScanResultView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The badge follows the mode the success stands for, never the wording of a translation.
    void badge_data()
    {
        QTest::addColumn<CheckinMode>("mode");
        QTest::addColumn<EscortCheckinMode>("escort");
        QTest::addColumn<QString>("partySpec");
        QTest::addColumn<bool>("clientCard");
        QTest::addColumn<bool>("ticketScan");
        QTest::addColumn<bool>("successUp");
        QTest::addColumn<ScanResultView::Badge>("badge");
        QTest::addColumn<QString>("text");

        using B = ScanResultView::Badge;
        using M = CheckinMode;
        using E = EscortCheckinMode;
        const QString in = QStringLiteral("EINGECHECKT");
        const QString out = QStringLiteral("AUSGECHECKT");
        // In check-in and check-out mode the mode alone decides the badge, whatever state the
        // party is in.
        QTest::newRow("check-in mode") << M::checkIn << E::all << "mE" << false << false << true << B::CheckedIn << in;
        QTest::newRow("check-out mode") << M::checkOut << E::all << "ME" << false << false << true << B::CheckedOut << out;
        QTest::newRow("client card checks in, whatever the mode") << M::checkOut << E::all << "M" << true << false << true << B::CheckedIn << in;
        // In in/out mode with explicitGuest, the selected person's earlier state decides. Here
        // escort P1 was in and is selected, so this scan checks out.
        QTest::newRow("in/out, scanned person was in") << M::checkInAndOut << E::explicitGuest << "mE*" << false << false << true << B::CheckedOut << out;
        QTest::newRow("in/out, scanned person was out") << M::checkInAndOut << E::explicitGuest << "Me*" << false << false << true << B::CheckedIn << in;
        // With no one selected, the panel falls back to checking in.
        QTest::newRow("in/out, nobody selected") << M::checkInAndOut << E::explicitGuest << "ME" << false << false << true << B::CheckedIn << in;
        // In escort mode all, only a party that was completely in checks out. A mixed party, as in
        // "Mee", and an all-out party both get CheckedIn.
        QTest::newRow("in/out, all were in") << M::checkInAndOut << E::all << "MEE" << false << false << true << B::CheckedOut << out;
        QTest::newRow("in/out, nobody was in") << M::checkInAndOut << E::all << "mee" << false << false << true << B::CheckedIn << in;
        QTest::newRow("in/out, some were in: both ways") << M::checkInAndOut << E::all << "Mee" << false << false << true << B::CheckedIn << in;
        // In mainGuestOnly mode, only the main guest's earlier state counts; the escorts do not
        // matter.
        QTest::newRow("in/out, main guest was in") << M::checkInAndOut << E::mainGuestOnly << "Me" << false << false << true << B::CheckedOut << out;
        QTest::newRow("in/out, main guest was out") << M::checkInAndOut << E::mainGuestOnly << "mE" << false << false << true << B::CheckedIn << in;
        QTest::newRow("in/out, manual selection") << M::checkInAndOut << E::manualSelection << "ME" << false << false << true << B::CheckedIn << in;
        // With no guest list at all, in/out mode shows CheckedIn.
        QTest::newRow("in/out without a party") << M::checkInAndOut << E::all << "" << false << false << true << B::CheckedIn << in;
        // A ticket scan gets the TicketUsed badge even in check-out mode.
        QTest::newRow("value card") << M::checkOut << E::all << "" << false << true << true << B::TicketUsed << "TICKET ENTWERTET";
        QTest::newRow("success panel not up") << M::checkOut << E::all << "M" << false << false << false << B::None << "";
    }
    void badge()
    {
        QFETCH(CheckinMode, mode);
        QFETCH(EscortCheckinMode, escort);
        QFETCH(QString, partySpec);
        QFETCH(bool, clientCard);
        QFETCH(bool, ticketScan);
        QFETCH(bool, successUp);
        QFETCH(ScanResultView::Badge, badge);
        QFETCH(QString, text);

        ScanResult result = guestResult({}, {}, {}, std::nullopt, {});
        result.settings->checkinMode = mode;
        result.settings->escortCheckinMode = escort;
        if (!partySpec.isEmpty())
            result.guestList = party(partySpec);
        result.isClientCard = clientCard;
        result.isTicketScan = ticketScan;
        // successModeOf is consulted only when the success panel is up. Otherwise the Context
        // carries no mode and the badge must be None.
        const std::optional<CheckinMode> success = successUp ? ScanResultView::successModeOf(result) : std::nullopt;
        const ScanResultView view = ScanResultView::build(result, context(success));
        QCOMPARE(view.badge, badge);
        QCOMPARE(view.badgeText, text);
        // Every row expects the palette's success colour here, including the None row.
        QCOMPARE(view.badgeColor.rgba(), green);
    }

    void successModeNeedsSettings()
    {
        ScanResult result = guestResult({}, {}, {}, std::nullopt, {});
        // A result without settings gives no success mode at all.
        result.settings.reset();
        QVERIFY(!ScanResultView::successModeOf(result));
    }

    // The ticket row: every tag when fewer than three, else two and "more"; names and colours
    // fall back.
    void ticketRow_data()
    {
        QTest::addColumn<QList<Ticket>>("tickets");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QRgb>>("colours");
        QTest::addColumn<bool>("more");

        QTest::newRow("none") << QList<Ticket>() << QStringList() << QList<QRgb>() << false;
        QTest::newRow("two: all") << namedTickets(2) << QStringList{"T1", "T2"} << QList<QRgb>{blue, blue} << false;
        // From three tickets on, only the first two get tags, and the more flag is set.
        QTest::newRow("three: two and more") << namedTickets(3) << QStringList{"T1", "T2"} << QList<QRgb>{blue, blue} << true;
        QTest::newRow("five: two and more") << namedTickets(5) << QStringList{"T1", "T2"} << QList<QRgb>{blue, blue} << true;
        // A missing name and a missing colour fall back to the German placeholder label and to the
        // success colour.
        QTest::newRow("no name, no colour") << QList<Ticket>{ticket(std::nullopt)} << QStringList{"Ticket ohne Name"} << QList<QRgb>{green} << false;
        QTest::newRow("empty name, invalid colour")
            << QList<Ticket>{ticket(QString(), QColor())} << QStringList{"Ticket ohne Name"} << QList<QRgb>{green} << false;
        // getColorFromColorCode parses the hex code into an opaque colour. The second ticket, with
        // neither name nor colour, still takes both fallbacks.
        QTest::newRow("colour from the server's code")
            << QList<Ticket>{ticket(QStringLiteral("Tageskarte"), Ticket::getColorFromColorCode(QStringLiteral("#FF0039"))), ticket(std::nullopt)}
            << QStringList{"Tageskarte", "Ticket ohne Name"} << QList<QRgb>{0xFFFF0039, green} << false;
    }
    void ticketRow()
    {
        QFETCH(QList<Ticket>, tickets);
        QFETCH(QStringList, labels);
        QFETCH(QList<QRgb>, colours);
        QFETCH(bool, more);

        // The tickets pass through guestResult, so the tags are counted across guest.ticket and
        // additionalTickets together.
        const ScanResultView view = ScanResultView::build(guestResult({}, {}, {}, std::nullopt, tickets), context(CheckinMode::checkIn));
        QStringList shownLabels;
        QList<QRgb> shownColours;
        for (const TicketTagView &tag : view.tags) {
            shownLabels << tag.label;
            shownColours << tag.color.rgba();
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownColours, colours);
        QCOMPARE(view.moreTickets, more);
        // QML reads the same tags through the list property.
        QCOMPARE(view.tagsForView().size(), view.tags.size());
    }

    void usageLine_data()
    {
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<std::optional<qint64>>("maximum");
        QTest::addColumn<bool>("response");
        QTest::addColumn<QString>("text");
        // An empty optional stands for a number the server did not send.
        const std::optional<qint64> absent;
        QTest::newRow("both numbers") << std::optional<qint64>(3) << std::optional<qint64>(10) << true << QStringLiteral("3 von 10 Entwertungen");
        // A missing number is written as the word "null" in the line rather than left out.
        QTest::newRow("no maximum") << std::optional<qint64>(1) << absent << true << QStringLiteral("1 von null Entwertungen");
        QTest::newRow("empty response") << absent << absent << true << QStringLiteral("null von null Entwertungen");
        // Having no response object at all gives the same text as an empty response.
        QTest::newRow("no response") << absent << absent << false << QStringLiteral("null von null Entwertungen");
        // Zero is printed as 0, which shows a present zero is not treated as missing.
        QTest::newRow("zero is a number") << std::optional<qint64>(0) << std::optional<qint64>(1) << true << QStringLiteral("0 von 1 Entwertungen");
    }
    void usageLine()
    {
        QFETCH(std::optional<qint64>, count);
        QFETCH(std::optional<qint64>, maximum);
        QFETCH(bool, response);
        QFETCH(QString, text);
        ScanResult result = guestResult({}, {}, {}, std::nullopt, {});
        // The usage line belongs to ticket scans, so every row marks the result as one.
        result.isTicketScan = true;
        if (response) {
            TicketCheckinResponse answer;
            answer.checkinCount = count;
            answer.maxCheckins = maximum;
            result.ticketResponse = answer;
        }
        QCOMPARE(ScanResultView::build(result, context()).usageLine, text);
    }

    // What the success panel shows and how its two dividers are drawn.
    void successLines_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("internalNote");
        QTest::addColumn<QString>("eventNote");
        QTest::addColumn<QString>("seatSpec");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QString>("shownLines");     // s = subtitle, i = internal note, e = event note, t = total, n = info text
        QTest::addColumn<bool>("seatDivider");       // present at all
        QTest::addColumn<bool>("seatDividerSeen");   // in the line colour, not the fill
        QTest::addColumn<bool>("ticketDividerSeen");

        const QString none;
        const QString company = QStringLiteral("Quorvel GmbH");
        const QString note = QStringLiteral("Backstage");
        // Across these rows, the seat divider is drawn in the line colour only when a subtitle or
        // a note is shown above it. The ticket divider is drawn in the line colour only when the
        // guest has at least one ticket.
        QTest::newRow("bare guest: both dividers in the fill") << none << none << none << "" << 0 << "" << false << false << false;
        // A seat with neither field hides its divider. The ticket divider is still visible,
        // because guestResult adds a blank ticket to carry the seat.
        QTest::newRow("seat without total and info text") << none << none << none << "-|-" << 0 << "" << false << false << true;
        // The seat divider exists but takes the fill colour, because nothing is shown above it.
        QTest::newRow("seat only: its divider hidden in the fill")
            << none << none << none << "Reihe 4, Platz 12" << 0 << "t" << true << false << true;
        QTest::newRow("subtitle and seat") << company << none << none << "Reihe 4, Platz 12|Eingang Nord" << 0 << "stn" << true << true << true;
        QTest::newRow("internal note and info text only") << none << note << none << "-|Eingang Nord" << 0 << "in" << true << true << true;
        // With no seat the seat divider is absent, yet the event note still gives it the line
        // colour.
        QTest::newRow("event note and tickets, no seat") << none << none << note << "" << 1 << "e" << false << true << true;
        QTest::newRow("tickets only") << none << none << none << "" << 3 << "" << false << false << true;
        // A present but empty total draws the seat divider; the seat's ticket alone shows the
        // ticket divider.
        QTest::newRow("empty total") << company << none << none << "|-" << 0 << "st" << true << true << true;
    }
    void successLines()
    {
        QFETCH(QString, company);
        QFETCH(QString, internalNote);
        QFETCH(QString, eventNote);
        QFETCH(QString, seatSpec);
        QFETCH(int, tickets);
        QFETCH(QString, shownLines);
        QFETCH(bool, seatDivider);
        QFETCH(bool, seatDividerSeen);
        QFETCH(bool, ticketDividerSeen);

        // The seat spec and the ticket count both pass through guestResult, so a seat with zero
        // tickets still gives the guest one ticket.
        const ScanResultView view = ScanResultView::build(guestResult(company, internalNote, eventNote, seat(seatSpec), namedTickets(tickets)),
                                                          context(CheckinMode::checkIn));
        QString shown;
        if (!view.subtitle.isEmpty())
            shown += QLatin1Char('s');
        if (!view.internalNote.isEmpty())
            shown += QLatin1Char('i');
        if (!view.eventNote.isEmpty())
            shown += QLatin1Char('e');
        if (view.seatTotalShown)
            shown += QLatin1Char('t');
        if (view.seatInfoShown)
            shown += QLatin1Char('n');
        QCOMPARE(shown, shownLines);
        QCOMPARE(view.seatShown, seatDivider);
        QCOMPARE(view.seatDividerColor, seatDividerSeen ? line : fill);
        QCOMPARE(view.ticketDividerColor, ticketDividerSeen ? line : fill);
        // The Context's fill colour is passed through to the view unchanged.
        QCOMPARE(view.fillColor, fill);
        QCOMPARE(view.guestName, QStringLiteral("Ada Lovelace"));
    }

    void valueCardSeatLine_data()
    {
        QTest::addColumn<QString>("seatSpec");
        QTest::addColumn<QString>("seatLine");
        QTest::addColumn<QString>("seatInfoText");
        // On a ticket scan a missing total falls back to the translated NO_SEAT text, while the
        // info text is shown on its own.
        QTest::newRow("no seat") << "" << QStringLiteral("Kein Sitzplatz") << QString();
        QTest::newRow("seat without total") << "-|Balkon" << QStringLiteral("Kein Sitzplatz") << QStringLiteral("Balkon");
        QTest::newRow("seat with total") << "Reihe 1, Platz 3" << QStringLiteral("Reihe 1, Platz 3") << QString();
        QTest::newRow("both") << "Reihe 1, Platz 3|Balkon" << QStringLiteral("Reihe 1, Platz 3") << QStringLiteral("Balkon");
    }
    void valueCardSeatLine()
    {
        QFETCH(QString, seatSpec);
        QFETCH(QString, seatLine);
        QFETCH(QString, seatInfoText);
        // The seat sits on the first of four named tickets, so the tags stop at two and the more
        // flag is set.
        ScanResult result = guestResult(QStringLiteral("Firma"), {}, QStringLiteral("Notiz"), seat(seatSpec), namedTickets(4));
        result.isTicketScan = true;
        // A Context without successMode still fills the seat, subtitle and note lines for a ticket
        // scan.
        const ScanResultView view = ScanResultView::build(result, context());
        QCOMPARE(view.seatLine, seatLine);
        QCOMPARE(view.seatInfoText, seatInfoText);
        QCOMPARE(view.subtitle, QStringLiteral("Firma"));
        QCOMPARE(view.eventNote, QStringLiteral("Notiz"));
        QCOMPARE(view.tags.size(), 2);
        QVERIFY(view.moreTickets);
    }

    // Names and subtitles: the selected persons of a party first, then the guest's record.
    void names_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("partySpec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        // First and last names are joined with a blank, and company and position with a comma and
        // a blank.
        QTest::newRow("full name, company and position") << "Ada" << "Lovelace" << "a@x" << "Quorvel" << "CTO" << "" << "Ada Lovelace" << "Quorvel, CTO";
        QTest::newRow("last name only, company only") << "" << "Lovelace" << "" << "Quorvel" << "" << "" << "Lovelace" << "Quorvel";
        // With no name at all the e-mail address stands in. A position without a company gives no
        // subtitle.
        QTest::newRow("no name: the e-mail address") << "" << "" << "a@x" << "" << "CTO" << "" << "a@x" << "";
        QTest::newRow("nothing at all") << "" << "" << "" << "" << "" << "" << "" << "";
        // The names of the selected persons in the party, P0 and P2, replace the name from the
        // guest record.
        QTest::newRow("selected persons of the party") << "Ada" << "" << "" << "" << "" << "m*eE*" << "P0, P2" << "";
        // A party with no one selected leaves the name from the guest record in place.
        QTest::newRow("party without selection") << "Ada" << "" << "" << "" << "" << "me" << "Ada" << "";
    }
    void names()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, email);
        QFETCH(QString, company);
        QFETCH(QString, position);
        QFETCH(QString, partySpec);
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        ScanResult result = guestResult(company, {}, {}, std::nullopt, {});
        // An empty column becomes an absent optional, not an empty string.
        result.guestInfo->firstName = first.isEmpty() ? std::nullopt : std::optional(first);
        result.guestInfo->lastName = last.isEmpty() ? std::nullopt : std::optional(last);
        result.guestInfo->email = email.isEmpty() ? std::nullopt : std::optional(email);
        result.guestInfo->position = position.isEmpty() ? std::nullopt : std::optional(position);
        if (!partySpec.isEmpty())
            result.guestList = party(partySpec);
        const ScanResultView view = ScanResultView::build(result, context());
        QCOMPARE(view.guestName, name);
        QCOMPARE(view.subtitle, subtitle);
    }

    // The kiosk's card and the card writer's panel show the guest's texts from the same record:
    // 200,000 characters become their start and an ellipsis there too.
    void endlessTextsOnKioskCardAndCardWriter()
    {
        // Each repetition has five characters, so the text is 200,000 characters long.
        const QString endless = QStringLiteral("Wort\n").repeated(40000);
        ScanResult result = guestResult(QString(), {}, {}, std::nullopt, {});
        Ticket ticket;
        ticket.chair = Seat{endless, endless};
        result.guestInfo->ticket = ticket;
        result.guestInfo->email = endless;
        // The same result feeds both views, so the seat texts come through the kiosk card and the
        // e-mail text through the writer panel.
        const KioskCardView card = KioskCardView::build(result, KioskCardView::Context{true, true, {}});
        const NfcWriterView writer = NfcWriterView::build(result.guestInfo, false, palette());
        for (const QString &text : {card.seatTotal, card.seatInfoText, writer.mailText}) {
            QVERIFY2(text.startsWith(QStringLiteral("Wort")) && text.endsWith(QStringLiteral("…")), qPrintable(text.left(80)));
            // The extra character allows for the ellipsis after the shortened start.
            QVERIFY(text.size() <= maxShownChars + 1);
        }
    }

    void noResult()
    {
        ScanResultView::Context given = context();
        // The prefix shows which translation keys the view looks up when there is no result.
        given.translate = [](const QString &key) { return QStringLiteral("t:") + key; };
        // With no result the view must not be present, must show no badge, must not mark the guest
        // as known and must not offer printing.
        const ScanResultView view = ScanResultView::build(std::nullopt, given);
        QVERIFY(!view.present);
        QCOMPARE(view.guestName, QStringLiteral("t:SCANNER.NO_GUEST_FOUND"));
        QCOMPARE(view.failureMessage, QStringLiteral("t:LOGIN.UNKNOWN_EXCEPTION"));
        QCOMPARE(view.badge, ScanResultView::Badge::None);
        QVERIFY(!view.guestKnown);
        QVERIFY(!view.printOffered);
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
        // Logging is started so that logText can show the failure to read the damaged setting.
        env.startLogging();
        getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), germanTable());
        storeModes(CheckinMode::checkInAndOut, EscortCheckinMode::all);
        if (damaged)
            env.store().setString(ScannerSettings::keyOf(&ScannerSettings::escortCheckinMode), QStringLiteral("EscortCheckinMode.everybody"));

        ScannerOverlayDefaultState state;
        QSignalSpy changed(&state, &ScannerOverlayDefaultState::textsChanged);
        // Until the settings have been read, both halves of the modes line show the loading text.
        QCOMPARE(state.modesLine(), QStringLiteral("Lädt …  |  Lädt …"));
        QVERIFY(!state.settingsRead());
        if (damaged) {
            // Waits until the asynchronous load has logged the failure. After that the state is
            // still unread and keeps the loading text.
            QTRY_VERIFY(logText().contains(QStringLiteral("loadSettings(): Ex: Exception: No enum value with that name")));
            QVERIFY(!state.settingsRead());
            QCOMPARE(state.modesLine(), modes);
            return;
        }
        QTRY_VERIFY(state.settingsRead());
        QCOMPARE(state.modesLine(), modes);
        // Read once: a later change of the settings does not show on this panel.
        storeModes(CheckinMode::checkIn, EscortCheckinMode::explicitGuest);
        // The new language is applied to the modes read the first time (in/out and all), not to
        // the modes stored just before.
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
        // A change of language also emits textsChanged once, and the prefix of the event line
        // follows the new table.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(state.eventLine(), QStringLiteral("Client cards for: Sommerfest 2026"));

        // A change of account empties the name: the line goes at once.
        clientCard.setEventName(QString());
        QCOMPARE(changed.count(), 3);
        QCOMPARE(state.eventLine(), QString());
        QVERIFY(!state.eventLineShown());
    }
};

// Creates the application object that the QSignalSpy and QTRY checks in these tests need, then
// runs the slots.
QTEST_MAIN(TestScanResultView)
#include "tst_scan_result_view.moc"
