/*
 * Tests the menu page, its notification and theme switches, the account selector page and the
 * account button against a CheckinStation's fake server and store. Each test builds the station
 * first, then state objects that take services through getIt. Results are read from the recording
 * URL opener, the key-value store, the shared models, the snackbar and the navigation service.
 * Many handlers finish asynchronously, so the tests wait with waitTask, poll with QTRY_ macros, or
 * use settle's fixed pause where nothing can be polled.
 */
#include "checkin_station.h"
#include "config/build_config.h"
#include "fake_nfc_facility.h"
#include "memory_key_value_store.h"
#include "modules/accounts/account_selector_button_state.h"
#include "modules/forms/select_item.h"
#include "modules/theme/theme_selector_button_state.h"
#include "pages/account_selector_page.h"
#include "pages/menu_page.h"
#include "recording_url_opener.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/agency_settings_service.h"
#include "services/settings/client_card_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/agency_model.h"
#include "states/client_card_model.h"
#include "states/search_model.h"
#include "states/theme_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Builds one account as JSON text for the fake /auth/accounts response. The `!*name` test catches
// an empty name and replaces displayName with JSON null, so an empty name means "no name" rather
// than an empty string.
QByteArray account(const char *id, const char *name, const char *role, const char *internal = "")
{
    Json a = Json::object({{"id", id}, {"agency", Json::object({{"displayName", name}, {"internalName", internal}})}, {"userRole", role}});
    if (!*name)
        a["agency"]["displayName"] = nullptr;
    return QByteArray::fromStdString(a.dump());
}

// Collects each row's title, in row order, for comparing the visible list.
QStringList titles(const QVariantList &rows)
{
    QStringList list;
    for (const QVariant &row : rows)
        list.append(row.value<AccountRowView>().title);
    return list;
}

// Strips every trailing slash from the build's website address before appending, so paths that
// start with "/" or "?" join with exactly one separator. For example,
// "/impressum?origin=androidApp" is appended directly after the host part.
QString site(const QString &path)
{
    QString base = QString::fromUtf8(BuildConfig::websiteUrl);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

// A fixed 150 ms pause for asynchronous writes or requests, used where the test checks that
// something did not change and so has no condition to poll.
void settle()
{
    QTest::qWait(150);
}
} // namespace

class TestMenuAndAccounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each web row opens its address in the system browser.
    void webPages()
    {
        // The four handlers are called in this order, and the opened list must match it exactly.
        CheckinStation station;
        MenuPageState menu;
        menu.onQuorvelLogin();
        menu.onQuorvelPressed();
        menu.onImprintPressed();
        menu.onPrivacyPressed();
        settle();
        QStringList opened;
        for (const QUrl &url : static_cast<RecordingUrlOpener &>(getIt<UrlOpener>()).opened)
            opened.append(url.toString());
        const QString domain = waitTask(getIt<DomainService>().getDomain());
        // The login row opens the stored domain with the origin query directly appended. The other
        // three rows open pages of the build's website.
        QCOMPARE(opened, (QStringList{domain + "?origin=androidApp", site("?origin=androidApp"), site("/impressum?origin=androidApp"),
                                      site("/datenschutzerklaerung?origin=androidApp")}));
    }

    // The notification switch stores only its own field and starts the push side; the appearance
    // switch stores the theme and asks for the rebuild, an unknown value changes nothing.
    void switches()
    {
        CheckinStation station;
        // Logging is started first so that logText() contains the handlers' log lines.
        station.env.startLogging();
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkOut;
        settings.printMode = PrintMode::silent;
        // checkOut and silent are saved first so the test can show that the notification switch
        // leaves these fields alone.
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        MenuPageState menu;
        // The saved settings leave notificationMode at its default, which the menu shows as
        // enabled. It arrives asynchronously.
        QTRY_COMPARE(menu.notificationMode(), QStringLiteral("NotificationMode.enabled"));

        menu.onNotificationSelectChanged(QStringLiteral("NotificationMode.disabled"));
        settle();
        const ScannerSettings now = waitTask(getIt<ScannerSettingsService>().getScannerSettings());
        QCOMPARE(now.notificationMode, NotificationMode::disabled);
        QCOMPARE(now.checkinMode, CheckinMode::checkOut);
        QCOMPARE(now.printMode, PrintMode::silent);
        QVERIFY(logText().contains(QStringLiteral("onNotificationSelectChanged(): Disabling Notifications")));

        ThemeSelectorButtonState theme;
        QVERIFY(logText().contains(QStringLiteral("[INFO]: [ThemeSelectorButton]: initState()")));
        QCOMPARE(theme.themeMode(), getIt<ThemeModel>().themeMode());
        // The theme selector offers four choices.
        QCOMPARE(theme.items().size(), 4);
        // The fourth choice is high contrast, labelled from the translation table.
        const SelectItem highContrast = theme.items().at(3).value<SelectItem>();
        QCOMPARE(highContrast.value, QStringLiteral("high_contrast"));
        QCOMPARE(highContrast.label, getIt<LocalizationService>().translate(QStringLiteral("SETTINGS.BRIGHTNESS.HIGH_CONTRAST")));
        QSignalSpy rebuild(&theme, &ThemeSelectorButtonState::rebuildRequested);
        // A known value stores "theme_mode", updates the model and requests exactly one rebuild.
        theme.onThemeModeSelectChanged(QStringLiteral("dark"));
        QCOMPARE(rebuild.count(), 1);
        QCOMPARE(getIt<ThemeModel>().themeMode(), QStringLiteral("dark"));
        QCOMPARE(station.env.store().getString(QStringLiteral("theme_mode")).value_or(QString()), QStringLiteral("dark"));
        // "sepia" is not a choice: no rebuild, and model and store keep "dark".
        theme.onThemeModeSelectChanged(QStringLiteral("sepia"));
        QCOMPARE(rebuild.count(), 1);
        QCOMPARE(getIt<ThemeModel>().themeMode(), QStringLiteral("dark"));
        theme.onThemeModeSelectChanged(QStringLiteral("high_contrast"));
        QCOMPARE(rebuild.count(), 2);
        QVERIFY(getIt<ThemeModel>().isHighContrast());
        QCOMPARE(station.env.store().getString(QStringLiteral("theme_mode")).value_or(QString()), QStringLiteral("high_contrast"));
    }

    // A damaged check-in value does not hide the switch nor turn push back on: the switch shows
    // what was saved, a change writes only its own field, and a damaged switch value shows
    // neither side.
    void notificationSwitchWithDamagedSettings()
    {
        CheckinStation station;
        KeyValueStore &kv = getIt<KeyValueStore>();
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkOut;
        settings.notificationMode = NotificationMode::disabled;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        // Written straight into the store, bypassing the settings service, to simulate an unknown
        // stored escort mode.
        kv.setString(QStringLiteral("scanner_escort_checkin_mode"), QStringLiteral("EscortCheckinMode.nobody"));
        {
            MenuPageState menu;
            QTRY_COMPARE(menu.notificationMode(), QStringLiteral("NotificationMode.disabled"));
            menu.onNotificationSelectChanged(QStringLiteral("NotificationMode.enabled"));
            settle();
        }
        // Each setting is its own "scanner_…" key holding "Type.value". Only the notification key
        // changed, and the damaged escort value stays as it was.
        QCOMPARE(kv.getString(QStringLiteral("scanner_notification_mode")), std::optional<QString>(QStringLiteral("NotificationMode.enabled")));
        QCOMPARE(kv.getString(QStringLiteral("scanner_escort_checkin_mode")), std::optional<QString>(QStringLiteral("EscortCheckinMode.nobody")));
        QCOMPARE(kv.getString(QStringLiteral("scanner_checkin_mode")), std::optional<QString>(QStringLiteral("CheckinMode.checkOut")));

        // An unknown notification value: once loading is done, the switch shows an empty mode,
        // neither enabled nor disabled.
        kv.setString(QStringLiteral("scanner_notification_mode"), QStringLiteral("NotificationMode.sometimes"));
        MenuPageState menu;
        QTRY_VERIFY(menu.notificationLoaded());
        QCOMPARE(menu.notificationMode(), QString());
    }

    // The rows show the rules: an empty search passes every account, even one without a name.
    // Otherwise the name must contain the search text, ignoring case, and an empty name never
    // matches.
    void searchFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty search") << "" << "" << true;
        QTest::newRow("any case") << "Nordlicht Events" << "LICHT" << true;
        QTest::newRow("no match") << "Nordlicht Events" << "süd" << false;
        QTest::newRow("no name while searching") << "" << "a" << false;
    }
    void searchFilter()
    {
        QFETCH(QString, name);
        QFETCH(QString, search);
        Account a;
        a.agency.displayName = name;
        QTEST(AccountSelectorPageState::passes(a, search), "passes");
    }

    // Guest-role accounts are left out; the rest keep the server's order, the chosen one marked.
    void listAndEmptyTexts()
    {
        CheckinStation station;
        // The list holds a1 (admin, named), a2 (guest role) and a3 (no name, no role).
        station.server.on("GET", QStringLiteral("auth/accounts"),
                          FakeResponse::json(200, "[" + account("a1", "Nordlicht", "ADMIN", "nl") + "," + account("a2", "Gäste", "HM_TALVEN_VISITOR_GUEST")
                                                      + "," + account("a3", "", "") + "]"));
        AccountSelectorPageState page;
        // The current id is set before loading, so the marker can be applied as the rows are
        // built.
        page.setCurrentAccountId(QStringLiteral("a3"));
        // Before the first load the empty text reads FORMS.LOADING.
        QCOMPARE(page.emptyText(), QStringLiteral("FORMS.LOADING"));
        waitTask(page.loadAccounts());
        // a2 is filtered out. a3's null name shows as ACCOUNT.NO_NAME and keeps the server's
        // order.
        QCOMPARE(titles(page.rows()), (QStringList{"Nordlicht", "ACCOUNT.NO_NAME"}));
        QVERIFY(page.rows().at(1).value<AccountRowView>().chosen);
        // An account without an id is never the chosen one, not even while none is chosen.
        station.server.clear();
        // An empty id: the row is shown but never marked chosen, even though no current id was set
        // on this page.
        station.server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(200, "[" + account("", "Ohne Id", "ADMIN") + "]"));
        AccountSelectorPageState noId;
        waitTask(noId.loadAccounts());
        QCOMPARE(noId.rows().size(), 1);
        QVERIFY(!noId.rows().first().value<AccountRowView>().chosen);
        station.server.clear();
        station.server.on("GET", QStringLiteral("auth/accounts"),
                          FakeResponse::json(200, "[" + account("a1", "Nordlicht", "ADMIN", "nl") + "," + account("a2", "Gäste", "HM_TALVEN_VISITOR_GUEST")
                                                      + "," + account("a3", "", "") + "]"));
        // After a load that produced rows, the empty text is empty.
        QCOMPARE(page.emptyText(), QString());
        // Filtering uses the rules of searchFilter, so the nameless a3 drops out of a non-empty
        // search.
        page.submitSearch(QStringLiteral("nord"));
        QCOMPARE(titles(page.rows()), QStringList{"Nordlicht"});

        station.server.clear();
        station.server.on("GET", QStringLiteral("auth/accounts"), FakeResponse::json(200, "[" + account("a2", "Gäste", "HM_TALVEN_VISITOR_GUEST") + "]"));
        AccountSelectorPageState guestsOnly;
        waitTask(guestsOnly.loadAccounts());
        // With only guest accounts, nothing is left and the empty text switches to
        // ACCOUNT.NO_AGENCY_FOUND.
        QVERIFY(guestsOnly.rows().isEmpty());
        QCOMPARE(guestsOnly.emptyText(), QStringLiteral("ACCOUNT.NO_AGENCY_FOUND"));
    }

    // Selecting: the models at once, the server's current account stored afterwards, the events
    // of the old account forgotten; a refused switch gives the notice and stores nothing.
    void selectFlow()
    {
        CheckinStation station;
        station.server.on("GET", QStringLiteral("auth/accounts"),
                          FakeResponse::json(200, "[" + account("a1", "Nordlicht", "ADMIN") + "," + account("a4", "Südwind", "ADMIN") + "]"));
        // a1's switch succeeds, and userDetails then reports a different display name. a4's switch
        // fails with 500.
        station.server.on("GET", QStringLiteral("auth/select/a1"), FakeResponse::json(200, "{}"));
        station.server.on("GET", QStringLiteral("proxy/userDetails"),
                          FakeResponse::json(200, R"json({"currentAccount":{"id":"a1","agency":{"displayName":"Nordlicht (Server)"}}})json"));
        station.server.on("GET", QStringLiteral("auth/select/a4"), FakeResponse::json(500, "{}"));
        // Both models and the client-card settings start on an old event, so the test can show
        // that selecting clears them.
        getIt<SearchModel>().setEventId(QStringLiteral("ev-old"));
        getIt<ClientCardModel>().setEventId(QStringLiteral("ev-old"));
        waitTask(getIt<ClientCardSettingsService>().setClientCardSettings({QStringLiteral("ev-old"), QStringLiteral("Old")}));

        AccountSelectorPageState page;
        waitTask(page.loadAccounts());
        // The models change at once, using the name from the list. The stored agency settings
        // later take the server's name, hence QTRY.
        page.selectAccount(0);
        QCOMPARE(getIt<AgencyModel>().accountId(), QStringLiteral("a1"));
        QCOMPARE(getIt<AgencyModel>().agencyName(), QStringLiteral("Nordlicht"));
        QCOMPARE(getIt<SearchModel>().eventId(), QString());
        QCOMPARE(getIt<ClientCardModel>().eventId(), QString());
        QTRY_COMPARE(waitTask(getIt<AgencySettingsService>().getAgencySettings()).agencyName, QStringLiteral("Nordlicht (Server)"));
        QCOMPARE(waitTask(getIt<ClientCardSettingsService>().getClientCardSettings()).eventId, QString());

        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        // Selecting a4 updates the model immediately, but the refused switch gives the notice.
        // After settle, the stored settings still name a1.
        page.selectAccount(1);
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("ACCOUNT.ERROR.COULD_NOT_SWITCH"));
        QCOMPARE(getIt<AgencyModel>().accountId(), QStringLiteral("a4"));
        settle();
        QCOMPARE(waitTask(getIt<AgencySettingsService>().getAgencySettings()).accountId, QStringLiteral("a1"));
    }

    // The card writer's row: only while a card reader can be used, asked when the menu opens and
    // again whenever the facility reports a change; it leads to the writer.
    void nfcWriterRow()
    {
        CheckinStation station;
        auto &nfc = static_cast<FakeNfcFacility &>(getIt<NfcFacility>());
        // Availability is set before the menu is built, because the menu asks when it is
        // constructed.
        nfc.available = false;
        MenuPageState menu;
        QSignalSpy changes(&menu, &MenuPageState::nfcAvailableChanged);
        settle();
        QVERIFY(!menu.nfcAvailable());

        nfc.available = true;
        // Each availabilityChanged makes the menu ask again. Two flips give two
        // nfcAvailableChanged signals.
        Q_EMIT nfc.availabilityChanged();
        QTRY_VERIFY(menu.nfcAvailable());
        nfc.available = false;
        Q_EMIT nfc.availabilityChanged();
        QTRY_VERIFY(!menu.nfcAvailable());
        QCOMPARE(changes.count(), 2);

        nfc.available = true;
        // A fresh menu reads the current availability on construction, without any signal.
        MenuPageState opened;
        QTRY_VERIFY(opened.nfcAvailable());
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        opened.onNfcWriterPressed();
        // The push happens synchronously inside onNfcWriterPressed, so no polling is needed.
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.first().at(0).toString(), QStringLiteral("/nfc-writer"));
    }

    // Without an account the menu's control asks the server once and shows the agency.
    void buttonLoadsCurrentAccount()
    {
        CheckinStation station;
        station.server.on("GET", QStringLiteral("proxy/userDetails"),
                          FakeResponse::json(200, R"({"currentAccount":{"id":"a7","agency":{"displayName":"Messe Nord"}}})"));
        settle(); // the stored (empty) agency settings have loaded
        AccountSelectorButtonState button;
        // The label comes from the server's currentAccount display name.
        QTRY_COMPARE(button.label(), QStringLiteral("Messe Nord"));
        int asked = 0;
        for (const RecordedRequest &request : station.server.requests())
            asked += request.target == u"proxy/userDetails";
        QCOMPARE(asked, 1);
        // The fetched account id is also written to the stored agency settings.
        QTRY_COMPARE(waitTask(getIt<AgencySettingsService>().getAgencySettings()).accountId, QStringLiteral("a7"));
    }

    // While the server names no account, drawing the menu's control (as each visit to the menu
    // does) keeps the events: the client-card event is not lost by looking.
    void buttonWithoutAccountKeepsTheEvents()
    {
        CheckinStation station;
        // The server reports no current account.
        station.server.on("GET", QStringLiteral("proxy/userDetails"), FakeResponse::json(200, R"({"currentAccount":null})"));
        settle();
        getIt<ClientCardModel>().setEventId(QStringLiteral("ev-card"));
        getIt<SearchModel>().setEventId(QStringLiteral("ev-search"));
        // Two visits, each building a new button. Every visit adds exactly one userDetails
        // request, so the count must reach visit + 1.
        for (int visit = 0; visit < 2; ++visit) {
            AccountSelectorButtonState button;
            const auto asked = [&] {
                int count = 0;
                for (const RecordedRequest &request : station.server.requests())
                    count += request.target == u"proxy/userDetails";
                return count;
            };
            QTRY_COMPARE(asked(), visit + 1);
            // Gives any follow-up of the empty answer time to run before the next visit and the
            // final checks.
            settle();
        }
        QCOMPARE(getIt<ClientCardModel>().eventId(), QStringLiteral("ev-card"));
        QCOMPARE(getIt<SearchModel>().eventId(), QStringLiteral("ev-search"));
        // No account id is invented when the server names none.
        QCOMPARE(getIt<AgencyModel>().accountId(), QString());
    }
};

// Runs every private slot. The .moc include is needed for the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(TestMenuAndAccounts)
#include "tst_menu_and_accounts.moc"
