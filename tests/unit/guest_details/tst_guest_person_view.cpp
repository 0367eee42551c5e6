/*
 * Checks the display models for one guest and for the bottom button row by passing hand-made
 * GuestListElement values and flags through GuestPersonView::build and
 * CheckinButtonRowView::build, then comparing the texts, tags, history lines and colours they
 * produce. Every build gets the same context: the light style, and a translator that wraps each
 * key in angle brackets. A translated text therefore reads as "<KEY>", while fixed fallback
 * wording such as "Gast ohne Namen" appears as it is. Data-driven slots pair a _data table with a
 * body that fetches and checks one row at a time.
 */
#include "config/style_config_light.h"
#include "base/bounded_text.h"
#include "modules/guest_details/guest_person_view.h"

#include <QDateTime>
#include <QTest>

namespace {
// The translator returns "<" + key + ">", so looking up "NO_SEAT" gives "<NO_SEAT>". Expected
// values can name exactly which key the view looked up.
GuestPersonView::Context context()
{
    return {StyleConfigLight(), [](const QString &key) { return QStringLiteral("<") + key + QStringLiteral(">"); }};
}

// A null name leaves displayName unset, so ticket(QString()) is a nameless ticket that the card
// labels "Ticket ohne Name". With no colour given, the view paints the tag green.
Ticket ticket(const QString &name, std::optional<QColor> color = std::nullopt)
{
    Ticket t;
    if (!name.isNull())
        t.displayName = name;
    t.color = color;
    return t;
}

// The escort has an email and a language. The escort rows expect an empty email column and "de" at
// the end of the facts.
GuestListElement escort(std::optional<qint64> number)
{
    GuestListElement e;
    e.isEscort = true;
    e.escortNumber = number;
    e.email = QStringLiteral("never@shown.example");
    e.language = QStringLiteral("de");
    return e;
}

// Reduces tags to their labels, so a whole list can be compared with one QTEST.
QStringList labels(const QList<TicketTagView> &tags)
{
    QStringList list;
    for (const TicketTagView &tag : tags)
        list.append(tag.label);
    return list;
}
} // namespace

class TestGuestPersonView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Names, company lines and facts of the card and the sheet, with their fallbacks.
    void texts_data()
    {
        QTest::addColumn<GuestListElement>("person");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // The card line drops a missing company or position, while the sheet line fills the gap
        // with "Keine Firma" or "Keine Position". For example, company "Acme" alone gives "Acme"
        // on the card and "Acme, Keine Position" on the sheet.
        QTest::addColumn<QString>("companyLine");
        QTest::addColumn<QString>("sheetCompanyLine");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("facts");

        GuestListElement full;
        full.name = QStringLiteral("Lena Vogt");
        full.company = QStringLiteral("Acme");
        full.position = QStringLiteral("CEO");
        full.email = QStringLiteral("lena@example.invalid");
        full.age = QStringLiteral("41");
        full.birthday = QStringLiteral("02.03.1985");
        full.language = QStringLiteral("en");
        // facts writes the age as "41 Jahre", then a comma and the birthday, then " // " and the
        // language.
        QTest::newRow("everything") << full << 0 << "Lena Vogt" << "Acme, CEO" << "Acme, CEO" << "lena@example.invalid"
                                    << "41 Jahre, 02.03.1985 // en";

        GuestListElement companyOnly;
        companyOnly.company = QStringLiteral("Acme");
        // Missing age, birthday and language become "Kein Alter", "Kein Geburtsdatum" and "Keine
        // Sprache". A missing email stays empty.
        QTest::newRow("main guest without name, company only")
            << companyOnly << 0 << "Gast ohne Namen" << "Acme" << "Acme, Keine Position" << "" << "Kein Alter, Kein Geburtsdatum // Keine Sprache";

        GuestListElement positionOnly;
        positionOnly.position = QStringLiteral("Chair");
        QTest::newRow("position only") << positionOnly << 0 << "Gast ohne Namen" << "Chair" << "Keine Firma, Chair" << ""
                                       << "Kein Alter, Kein Geburtsdatum // Keine Sprache";

        // The server numbers its first escort 0; the element carries that plus one.
        QTest::newRow("escort without name") << escort(1) << 1 << "Begleitperson 1" << "" << "" << ""
                                             << "Kein Alter, Kein Geburtsdatum // de";
        // With no escortNumber, the name uses the index passed to build, 3 here. Escorts get empty
        // company lines on both the card and the sheet, with none of the fillers a main guest
        // gets.
        QTest::newRow("escort without any number") << escort(std::nullopt) << 3 << "Begleitperson 3" << "" << "" << ""
                                                   << "Kein Alter, Kein Geburtsdatum // de";
    }
    void texts()
    {
        QFETCH(GuestListElement, person);
        QFETCH(int, index);
        const GuestPersonView view = GuestPersonView::build(person, index, context());
        QTEST(view.name, "name");
        QTEST(view.companyLine, "companyLine");
        QTEST(view.sheetCompanyLine, "sheetCompanyLine");
        QTEST(view.email, "email");
        QTEST(view.facts, "facts");
        // build passes the index through unchanged, so callers can map a view back to its person.
        QCOMPARE(view.index, index);
    }

    // Two tags on the card and the "more" icon from the third ticket on; all of them on the sheet;
    // the second divider only with a seat or a ticket.
    void ticketsAndSeat_data()
    {
        QTest::addColumn<QList<Ticket>>("tickets");
        QTest::addColumn<bool>("withSeat");
        QTest::addColumn<QStringList>("cardTags");
        QTest::addColumn<bool>("more");
        QTest::addColumn<int>("sheetTags");
        QTest::addColumn<bool>("secondDivider");

        // The middle ticket has no name, so the card must fall back to "Ticket ohne Name" for its
        // second tag.
        const QList<Ticket> three{ticket(QStringLiteral("Gala")), ticket(QString()), ticket(QStringLiteral("Dinner"))};
        QTest::newRow("none") << QList<Ticket>() << false << QStringList() << false << 0 << false;
        // A seat alone is enough to show the second divider, with no ticket needed.
        QTest::newRow("seat only") << QList<Ticket>() << true << QStringList() << false << 0 << true;
        QTest::newRow("two") << three.mid(0, 2) << false << QStringList{"Gala", "Ticket ohne Name"} << false << 2 << true;
        // The third ticket does not get a card tag; it only sets moreTickets, while the sheet
        // lists all three.
        QTest::newRow("three") << three << false << QStringList{"Gala", "Ticket ohne Name"} << true << 3 << true;
    }
    void ticketsAndSeat()
    {
        QFETCH(QList<Ticket>, tickets);
        QFETCH(bool, withSeat);
        GuestListElement person;
        person.tickets = tickets;
        // Both seat parts are empty, so seatTotal falls back to the translated NO_SEAT key.
        if (withSeat)
            person.seat = Seat{std::nullopt, std::nullopt};
        const GuestPersonView view = GuestPersonView::build(person, 0, context());
        QTEST(labels(view.tags), "cardTags");
        QTEST(view.moreTickets, "more");
        QTEST(int(view.allTags.size()), "sheetTags");
        QTEST(view.secondDivider, "secondDivider");
        QCOMPARE(view.seatShown, withSeat);
        if (withSeat)
            QCOMPARE(view.seatTotal, QStringLiteral("<NO_SEAT>"));
        // A ticket without a colour is green.
        for (const TicketTagView &tag : view.allTags)
            QCOMPARE(tag.color, StyleColors::green);
    }

    // One line per presence entry, a second when the person left; a missing time reads "no date".
    void history()
    {
        GuestListElement person;
        // The time is built from local date and time, so the expected "04-05-2026 - 18:05" does
        // not depend on the machine's time zone. The format is day-month-year, hour:minute, then
        // the agent's name.
        const qint64 in = QDateTime(QDate(2026, 5, 4), QTime(18, 5)).toMSecsSinceEpoch();
        CheckInOutEvent stayed{in, std::nullopt, CheckInOutAgent{QStringLiteral("Door 1")}, std::nullopt};
        // This entry has no check-in time, so its first line reads "<EVENT.NO_DATE>". Its checkout
        // comes 3600000 ms (one hour) later, at 19:05, with the checkout agent's name.
        CheckInOutEvent left{std::nullopt, in + 3600000, std::nullopt, CheckInOutAgent{QStringLiteral("Door 2")}};
        person.presentDates = QList<CheckInOutEvent>{stayed, left};
        // presenceCount is set on its own and is not counted from presentDates.
        person.presenceCount = 2;
        const GuestPersonView view = GuestPersonView::build(person, 0, context());
        QCOMPARE(view.history.size(), 2);
        QCOMPARE(view.history[0].checkinText, QStringLiteral("04-05-2026 - 18:05 - Door 1"));
        QVERIFY(!view.history[0].hasCheckout);
        QCOMPARE(view.history[1].checkinText, QStringLiteral("<EVENT.NO_DATE>"));
        QVERIFY(view.history[1].hasCheckout);
        QCOMPARE(view.history[1].checkoutText, QStringLiteral("04-05-2026 - 19:05 - Door 2"));
        QCOMPARE(view.presenceCount, 2);

        // Without presentDates there are no history lines at all, not even a placeholder.
        person.presentDates.reset();
        QVERIFY(GuestPersonView::build(person, 0, context()).history.isEmpty());
    }

    // A person whose every text is 200,000 characters with line breaks: each place on the card
    // and the sheet shows the text's start, cut with an ellipsis, never the whole.
    void endlessTexts()
    {
        // "Wort\n" has 5 characters, and 40000 repeats make 200,000.
        const QString endless = QStringLiteral("Wort\n").repeated(40000);
        GuestListElement person;
        person.name = endless;
        person.company = endless;
        person.position = endless;
        person.email = endless;
        person.language = endless;
        person.tickets = {ticket(endless)};
        person.seat = Seat{endless, endless};
        // Check-in at 0 and checkout at 1 ms give both history lines a time and an agent name to
        // cut.
        person.presentDates = QList<CheckInOutEvent>{CheckInOutEvent{0, 1, CheckInOutAgent{endless}, CheckInOutAgent{endless}}};
        const GuestPersonView view = GuestPersonView::build(person, 0, context());
        const QStringList shown{view.name, view.companyLine, view.sheetCompanyLine, view.email, view.facts,
                                view.seatTotal, view.seatInfo, view.tags.value(0).label, view.allTags.value(0).label,
                                view.history.value(0).checkinText, view.history.value(0).checkoutText};
        for (const QString &text : shown) {
            QVERIFY2(text.contains(QStringLiteral("Wort")), qPrintable(text.left(80)));
            // A joined line such as companyLine holds two cut texts, so the bound is twice the cap
            // plus room for fixed wording.
            QVERIFY2(text.size() < 2 * maxShownChars + 100, qPrintable(QString::number(text.size())));
            QVERIFY2(text.contains(QStringLiteral("…")), qPrintable(text.left(80)));
        }
        // One-line places show the start of the text, not only its first line.
        QVERIFY(!view.name.contains(QLatin1Char('\n')));
        // More than ten "Wort" and no line break show that line breaks are replaced, rather than
        // the text being cut at its first line.
        QVERIFY(view.name.count(QStringLiteral("Wort")) > 10);
    }

    // The bottom row: everybody while nobody is selected, the selection otherwise; a selection
    // button that would move nobody has no outline and the light label.
    void buttonRow_data()
    {
        QTest::addColumn<bool>("canIn");
        QTest::addColumn<bool>("canOut");
        QTest::addColumn<QString>("outLabel");
        QTest::addColumn<QColor>("outFill");
        QTest::addColumn<QColor>("outText");
        QTest::addColumn<bool>("outOutlined");
        QTest::addColumn<QString>("inLabel");
        QTest::addColumn<QColor>("inFill");
        QTest::addColumn<QColor>("inText");
        QTest::addColumn<bool>("inOutlined");
        // This is the same light style that context() uses, so expected colours come from the
        // palette the build sees.
        const StyleConfig p = StyleConfigLight();
        // With nobody selected, both buttons show the "all" labels, filled, with
        // background-coloured text and no outline.
        QTest::newRow("nobody") << false << false << "<GUEST_DETAILS.CHECK_OUT_ALL>" << QColor::fromRgba(0xFFFF9800) << p.background
                                << false << "<GUEST_DETAILS.CHECK_IN_ALL>" << StyleColors::green << p.background << false;
        // The check-out button, which would move nobody, keeps the selection fill but gets
        // textLight and no outline. The check-in button gets accent text and an outline.
        QTest::newRow("only check-in possible")
            << true << false << "<GUEST_DETAILS.CHECK_OUT_SELECTION>" << p.backgroundCheckInButton << p.textLight << false
            << "<GUEST_DETAILS.CHECK_IN_SELECTION>" << p.backgroundCheckInButton << p.accentColor << true;
        QTest::newRow("both") << true << true << "<GUEST_DETAILS.CHECK_OUT_SELECTION>" << p.backgroundCheckInButton << p.warningColor
                              << true << "<GUEST_DETAILS.CHECK_IN_SELECTION>" << p.backgroundCheckInButton << p.accentColor << true;
    }
    void buttonRow()
    {
        QFETCH(bool, canIn);
        QFETCH(bool, canOut);
        const CheckinButtonRowView row = CheckinButtonRowView::build(canIn, canOut, context());
        QCOMPARE(row.selection, canIn || canOut);
        QTEST(row.checkOut.label, "outLabel");
        QTEST(row.checkOut.fill, "outFill");
        QTEST(row.checkOut.textColor, "outText");
        QTEST(row.checkOut.outlined, "outOutlined");
        QTEST(row.checkIn.label, "inLabel");
        QTEST(row.checkIn.fill, "inFill");
        QTEST(row.checkIn.textColor, "inText");
        QTEST(row.checkIn.outlined, "inOutlined");
        // The check-in button uses the small label exactly while the row is in selection mode.
        QCOMPARE(row.checkIn.smallLabel, row.selection);
    }
};

QTEST_MAIN(TestGuestPersonView)
#include "tst_guest_person_view.moc"
