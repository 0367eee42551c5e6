/*
 * Tests for the event selector page state: which events count as usable by status, visibility and
 * end date, the name filter, the date text of a row, loading the list from a canned HTTP answer,
 * and where a chosen event is stored. Each stateful test first builds a World, which sets up the
 * service locator, starts logging and saves a sign-in token. It then registers the POST answer
 * that the page's loadEvents reads, and checks rows, notices, request bodies, log lines and the
 * models afterwards. Data-driven tests pair a _data slot that fills QTest rows with a slot that
 * fetches each row.
 */
#include "di/locator.h"
#include "fake_http_client.h"
#include "memory_key_value_store.h"
#include "modules/event/event_row.h"
#include "modules/routing/custom_auth_router_state.h"
#include "pages/event_selector_page.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "states/client_card_model.h"
#include "states/search_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The address the page posts its event search to; answerEvents registers its canned reply under
// this URL only.
const QString eventsUrl = productionBaseAddress() + QStringLiteral("apiExtern/events/search");
// One day in milliseconds, 24 * 3600 * 1000 = 86 400 000. Because the value is 64-bit, multiples
// such as 400 * day (34 560 000 000) stay exact.
constexpr qint64 day = 24LL * 3600 * 1000;

// Fixed id "ev" and name "Gala" let usableEvents match the exact log lines. Only the four fields
// that decide usability vary between rows.
Event eventWith(const QString &status, const QString &visibility, std::optional<bool> useDate, std::optional<qint64> endDate)
{
    Event e;
    e.id = QStringLiteral("ev");
    e.displayName = QStringLiteral("Gala");
    e.status = status;
    e.visibility = visibility;
    e.useDate = useDate;
    e.endDate = endDate;
    return e;
}

// A date in the past seen from now: the events' end dates count back from the moment.
qint64 ago(const QDateTime &now, qint64 ms)
{
    // A negative span gives a future time: ago(now, -day) is one day after now.
    return now.toMSecsSinceEpoch() - ms;
}

struct World
{
    World()
    {
        env.setupLocator();
        env.startLogging();
        // The token lives 36000 seconds with its expiry ten hours ahead. waitTask blocks until it
        // is saved, so it is in place before any page loads.
        AuthToken token{QStringLiteral("tok"), QStringLiteral("ref"), 36000, QDateTime::currentDateTime().addSecs(36000)};
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
    }
    void answerEvents(const QByteArray &items)
    {
        // Wraps the given entries in an items array. Callers must join several entries with commas
        // themselves, as loadAndFilter does.
        env.http().on("POST", eventsUrl, HttpResponse{200, {}, "{\"items\":[" + items + "]}"});
    }
    TestEnvironment env;
};

// Reads the shown title of each row in order, including placeholder titles such as the one for
// unnamed events.
QStringList titles(const EventSelectorPageState &page)
{
    QStringList list;
    for (const QVariant &row : page.rows())
        list.append(row.value<EventRow>().title);
    return list;
}

// Builds one entry with status OK, ONLINE visibility and dates in use. The second arg() fills both
// %3 markers, so startDate equals endDate.
QByteArray eventJson(const char *id, const char *name, qint64 endDate)
{
    return QStringLiteral(R"({"id":"%1","displayName":"%2","status":"OK","visibility":"ONLINE","useDate":true,"startDate":%3,"endDate":%3})")
        .arg(QLatin1String(id), QLatin1String(name))
        .arg(endDate)
        .toUtf8();
}
} // namespace

// Registers the types so QTest columns and QFETCH can carry an Event and an optional end date.
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestEventSelector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Which events can be chosen: "OK", not "OFFLINE", and with dates, an end no more than seven
    // days (exclusive) behind.
    void usableEvents_data()
    {
        // Taken once and passed into every row so the check uses the same moment as the data. The
        // 7-day boundary rows depend on this: an end 604 800 000 ms back is rejected, while 604
        // 799 999 ms back is accepted.
        const QDateTime now = QDateTime::currentDateTime();
        QTest::addColumn<Event>("event");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("usable");
        QTest::newRow("ended 6 days ago") << eventWith("OK", "ONLINE", true, ago(now, 6 * day)) << now << true;
        QTest::newRow("ended 8 days ago") << eventWith("OK", "ONLINE", true, ago(now, 8 * day)) << now << false;
        QTest::newRow("ended exactly 7 days ago") << eventWith("OK", "ONLINE", true, ago(now, 7 * day)) << now << false;
        QTest::newRow("7 days ago less a millisecond") << eventWith("OK", "ONLINE", true, ago(now, 7 * day - 1)) << now << true;
        QTest::newRow("ends tomorrow") << eventWith("OK", "ONLINE", true, ago(now, -day)) << now << true;
        // With dates in use, an absent end date makes the event unusable. When useDate is false or
        // unknown (next two rows), the end date is ignored even 400 days back.
        QTest::newRow("dates in use, no end") << eventWith("OK", "ONLINE", true, std::nullopt) << now << false;
        QTest::newRow("dates not in use, ended long ago") << eventWith("OK", "ONLINE", false, ago(now, 400 * day)) << now << true;
        QTest::newRow("use of dates unknown") << eventWith("OK", "ONLINE", std::nullopt, ago(now, 400 * day)) << now << true;
        QTest::newRow("cancelled") << eventWith("CANCELLED", "ONLINE", false, std::nullopt) << now << false;
        QTest::newRow("no status") << eventWith("", "ONLINE", false, std::nullopt) << now << false;
        QTest::newRow("offline") << eventWith("OK", "OFFLINE", false, std::nullopt) << now << false;
        // Only the OFFLINE visibility excludes an event; an empty visibility does not.
        QTest::newRow("no visibility") << eventWith("OK", "", false, std::nullopt) << now << true;
    }
    void usableEvents()
    {
        QFETCH(Event, event);
        QFETCH(QDateTime, now);
        QStringList lines;
        // isUsable reports through the callback, so the lambda collects every line it writes for
        // the checks below.
        QTEST(EventSelectorPageState::isUsable(event, now, [&lines](const QString &line) { lines.append(line); }), "usable");
        // A status or visibility rejection logs both values in one line. Otherwise, an event with
        // dates in use logs exactly one line with its id and end date. Other cases are not checked
        // for logging.
        if (event.status != u"OK" || event.visibility == u"OFFLINE")
            QCOMPARE(lines, QStringList{QStringLiteral("loadEvents(): Event: Gala - status: ") + event.status
                                        + QStringLiteral(" - visibility: ") + event.visibility});
        else if (event.useDate == true && event.endDate)
            QVERIFY2(lines.size() == 1 && lines[0].startsWith(QStringLiteral("loadEvents(): Event: Gala - Id: ev - useDate: true - endDate: ")),
                     qPrintable(lines.join(u'\n')));
    }

    void nameFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("shown");
        // An empty filter shows every event, the unnamed one included.
        QTest::newRow("no text shows all") << "Sommergala" << "" << true;
        QTest::newRow("no text shows the unnamed") << "" << "" << true;
        QTest::newRow("part of the name") << "Sommergala" << "gala" << true;
        QTest::newRow("without regard to case") << "Sommergala" << "GALA" << true;
        // Matching ignores case for non-ASCII letters too: "Ü" in the name matches "ü" in the
        // filter.
        QTest::newRow("umlauts in lower case") << "FRÜHJAHRSEMPFANG" << "früh" << true;
        QTest::newRow("not in the name") << "Sommergala" << "kongress" << false;
        // Once a filter text is set, an event with an empty name never matches.
        QTest::newRow("unnamed while a text is set") << "" << "a" << false;
    }
    void nameFilter()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        Event e;
        e.displayName = name;
        QTEST(EventSelectorPageState::displayEvent(e, filter), "shown");
    }

    void dates_data()
    {
        QTest::addColumn<std::optional<qint64>>("start");
        QTest::addColumn<QString>("text");
        // Local time (the tests run in Europe/Berlin): late evening UTC is the next day there.
        QTest::newRow("summer evening") << std::optional<qint64>(QDateTime(QDate(2024, 7, 1), QTime(22, 30), Qt::UTC).toMSecsSinceEpoch())
                                        << "02-07-2024";
        // Noon UTC falls on the same local day. The text is day-month-year, zero-padded and joined
        // with dashes.
        QTest::newRow("winter noon") << std::optional<qint64>(QDateTime(QDate(2025, 1, 9), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch())
                                     << "09-01-2025";
        // Without a start, the fallback text passed to formatDate is returned as it is.
        QTest::newRow("no start") << std::optional<qint64>() << "EVENT.NO_DATE";
    }
    void dates()
    {
        QFETCH(std::optional<qint64>, start);
        QTEST(EventRow::formatDate(start, QStringLiteral("EVENT.NO_DATE")), "text");
    }

    // The list as loaded: only usable events, in the server's order, the current one marked;
    // the filter on submit, the whole list again on reset.
    void loadAndFilter()
    {
        World world;
        const QDateTime now = QDateTime::currentDateTime();
        // Five entries: ev-1 ended 2 days ago and is kept. ev-2 ends tomorrow and is kept as the
        // current event. ev-3 ended 8 days ago and is dropped. ev-4 is OFFLINE and is dropped and
        // logged. ev-5 has no name and no dates in use, so it is kept under the EVENT.NO_NAME
        // title.
        world.answerEvents(eventJson("ev-1", "Sommergala", ago(now, 2 * day)) + "," + eventJson("ev-2", "Fachkongress", ago(now, -day)) + ","
                           + eventJson("ev-3", "Frühjahrsempfang", ago(now, 8 * day))
                           + R"(,{"id":"ev-4","displayName":"Vorpremiere","status":"OK","visibility":"OFFLINE"})"
                           + R"(,{"id":"ev-5","status":"OK","useDate":false})");
        EventSelectorPageState page;
        // The Search selector makes the request ask for onlyAccountCheckin false, as checked after
        // loading.
        page.setSelector(CustomAuthRouterState::EventSelector::Search);
        page.setCurrentEventId(QStringLiteral("ev-2"));
        // Before any load, the empty notice is up and shows the loading text.
        QVERIFY(page.emptyShown());
        QCOMPARE(page.emptyText(), QStringLiteral("FORMS.LOADING"));
        waitTask(page.loadEvents());

        QVERIFY(decodeJsonBody(*world.env.http().requests.last().body)["onlyAccountCheckin"] == Json(false));
        QVERIFY(page.loaded());
        QVERIFY(!page.emptyShown());
        // Kept rows follow the server's order, not an alphabetical one.
        QCOMPARE(titles(page), (QStringList{"Sommergala", "Fachkongress", "EVENT.NO_NAME"}));
        const QVariantList rows = page.rows();
        QCOMPARE(rows.at(1).value<EventRow>().current, true);
        QCOMPARE(rows.at(0).value<EventRow>().current, false);
        // The no-event row is separate from rows() and is not current while an event id is set.
        QCOMPARE(page.noEventRow().current, false);
        QVERIFY(logText().contains(QStringLiteral("loadEvents(): Event: Vorpremiere - status: OK - visibility: OFFLINE")));

        page.setFieldText(QStringLiteral("GALA"));
        QCOMPARE(titles(page).size(), 3); // typing alone filters nothing
        // Only submit applies the filter. "GALA" matches "Sommergala" case-insensitively, and the
        // other two rows are hidden.
        page.submit(page.fieldText());
        QCOMPARE(titles(page), QStringList{"Sommergala"});
        // Reset clears the field text and brings back all three rows.
        page.reset();
        QCOMPARE(page.fieldText(), QString());
        QCOMPARE(titles(page).size(), 3);

        // An empty current id marks the no-event row as current and no loaded row.
        page.setCurrentEventId(QString());
        QCOMPARE(page.noEventRow().current, true);
        for (const QVariant &row : page.rows())
            QVERIFY(!row.value<EventRow>().current);
    }

    void nothingUsableAndLoadFailure()
    {
        World world;
        world.answerEvents(R"({"id":"ev-4","status":"CANCELLED"})");
        EventSelectorPageState settings;
        // The Settings selector asks for onlyAccountCheckin true.
        settings.setSelector(CustomAuthRouterState::EventSelector::Settings);
        waitTask(settings.loadEvents());
        QVERIFY(decodeJsonBody(*world.env.http().requests.last().body)["onlyAccountCheckin"] == Json(true));
        // The only entry is cancelled, so the loaded list is empty and the notice switches from
        // loading to EVENT.NO_ACTIVE_EVENTS.
        QVERIFY(settings.emptyShown());
        QCOMPARE(settings.emptyText(), QStringLiteral("EVENT.NO_ACTIVE_EVENTS"));

        // A failed load keeps "loading" up.
        world.env.http().failWith(QStringLiteral("unreachable"));
        EventSelectorPageState failed;
        failed.setSelector(CustomAuthRouterState::EventSelector::Search);
        waitTask(failed.loadEvents());
        // The failed load leaves loaded() false, which is why the loading text stays.
        QVERIFY(!failed.loaded());
        QVERIFY(failed.emptyShown());
        QCOMPARE(failed.emptyText(), QStringLiteral("FORMS.LOADING"));
        QVERIFY(logText().contains(QStringLiteral("loadEvents(): Ex: NetworkException: unreachable")));
        // The no-event row still clears the choice.
        getIt<SearchModel>().setEventId(QStringLiteral("old"));
        CustomAuthRouterState router;
        failed.setRouter(&router);
        // Position -1 stands for the no-event row; it clears the search event id even though no
        // rows were loaded.
        failed.selectEvent(-1);
        QCOMPARE(getIt<SearchModel>().eventId(), QString());
    }

    // What a choice stores: the search selection in memory; the client card event in memory
    // and in the stored settings. "No event" and an event without id clear the choice.
    void selectionStores_data()
    {
        QTest::addColumn<CustomAuthRouterState::EventSelector>("selector");
        // Position -1 is the no-event row, 0 is the first loaded entry, and 1 is the entry without
        // an id.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        using S = CustomAuthRouterState::EventSelector;
        QTest::newRow("search: an event") << S::Search << 0 << "ev-1" << "Sommergala";
        QTest::newRow("search: no event") << S::Search << -1 << "" << "";
        QTest::newRow("search: event without id") << S::Search << 1 << "" << "";
        QTest::newRow("settings: an event") << S::Settings << 0 << "ev-1" << "Sommergala";
        QTest::newRow("settings: no event") << S::Settings << -1 << "" << "";
        QTest::newRow("settings: event without id") << S::Settings << 1 << "" << "";
    }
    void selectionStores()
    {
        QFETCH(CustomAuthRouterState::EventSelector, selector);
        QFETCH(int, position);
        QFETCH(QString, id);
        QFETCH(QString, name);
        World world;
        // The second entry has OK status and no dates in use, so it is usable and becomes row 1
        // with no id.
        world.answerEvents(eventJson("ev-1", "Sommergala", QDateTime::currentMSecsSinceEpoch() + day)
                           + R"(,{"displayName":"Ohne Id","status":"OK","useDate":false})");
        // A choice made before, to see it replaced or cleared.
        getIt<SearchModel>().setEventId(QStringLiteral("old"));
        getIt<SearchModel>().setEventName(QStringLiteral("Old"));
        getIt<ClientCardModel>().setEventId(QStringLiteral("old"));
        getIt<ClientCardModel>().setEventName(QStringLiteral("Old"));

        CustomAuthRouterState router;
        EventSelectorPageState page;
        page.setSelector(selector);
        page.setRouter(&router);
        waitTask(page.loadEvents());
        // The spy is attached after loading, so it counts only the back request that the selection
        // makes.
        QSignalSpy back(&getIt<NavigationService>(), &NavigationService::backRequested);
        page.selectEvent(position);
        QCOMPARE(back.size(), 1);
        // The log names the chosen id, or "null" when the choice is cleared.
        QVERIFY(logText().contains(QStringLiteral("[EventSelectorPage]: selectEvent(): ") + (id.isEmpty() ? QStringLiteral("null") : id)));

        // A search choice changes only the search model and leaves both the client card model and
        // its stored key untouched; a settings choice does the reverse.
        if (selector == CustomAuthRouterState::EventSelector::Search) {
            QCOMPARE(getIt<SearchModel>().eventId(), id);
            QCOMPARE(getIt<SearchModel>().eventName(), name);
            QCOMPARE(getIt<ClientCardModel>().eventId(), QStringLiteral("old"));
            QVERIFY(!world.env.store().getString(QStringLiteral("client_card_guest_attribution_event_id")));
        } else {
            QCOMPARE(getIt<ClientCardModel>().eventId(), id);
            QCOMPARE(getIt<ClientCardModel>().eventName(), name);
            QCOMPARE(getIt<SearchModel>().eventId(), QStringLiteral("old"));
            // QTRY_COMPARE polls because the store write may finish after selectEvent returns. The
            // event's name is stored under the scanner_ key.
            QTRY_COMPARE(world.env.store().getString(QStringLiteral("client_card_guest_attribution_event_id")), std::optional<QString>(id));
            QCOMPARE(world.env.store().getString(QStringLiteral("scanner_guest_attribution_event_name")), std::optional<QString>(name));
        }
    }
};

// Builds the application object and runs each private slot of the class as a test.
QTEST_MAIN(TestEventSelector)
#include "tst_event_selector.moc"
