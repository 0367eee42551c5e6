/*
 * Tests for the selections held in memory and in the key-value store: the client card event, the
 * agency account, the search event and the kiosk state. Models take their stored values when
 * setupLocator creates them. Their setters change memory only and signal on every call, even with
 * an unchanged value. The settings services read and write the store keys and log what they read.
 * Kiosk state is checked to be absent from the store and to start over after a restart.
 */
#include "di/locator.h"
#include "memory_key_value_store.h"
#include "services/settings/agency_settings_service.h"
#include "services/settings/client_card_settings_service.h"
#include "states/agency_model.h"
#include "states/client_card_model.h"
#include "states/kiosk_model.h"
#include "states/search_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestSelections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelsShowStoredChoiceAfterCreation()
    {
        TestEnvironment env;
        // Written before setupLocator so the models it creates find the values at construction.
        // The client card event's name lives under the scanner_ key.
        env.store().setString(QStringLiteral("client_card_guest_attribution_event_id"), QStringLiteral("ev-7"));
        env.store().setString(QStringLiteral("scanner_guest_attribution_event_name"), QStringLiteral("Sommerfest"));
        env.store().setString(QStringLiteral("agency_settings_account_id"), QStringLiteral("acc-1"));
        env.store().setString(QStringLiteral("agency_settings_agency_name"), QStringLiteral("Festhalle"));
        env.setupLocator();
        QCOMPARE(getIt<ClientCardModel>().eventId(), QStringLiteral("ev-7"));
        QCOMPARE(getIt<ClientCardModel>().eventName(), QStringLiteral("Sommerfest"));
        QCOMPARE(getIt<AgencyModel>().accountId(), QStringLiteral("acc-1"));
        QCOMPARE(getIt<AgencyModel>().agencyName(), QStringLiteral("Festhalle"));
    }

    void nothingStoredGivesEmptyTexts()
    {
        TestEnvironment env;
        env.setupLocator();
        QCOMPARE(getIt<ClientCardModel>().eventId(), QString());
        QCOMPARE(getIt<ClientCardModel>().eventName(), QString());
        QCOMPARE(getIt<AgencyModel>().accountId(), QString());
        // With nothing stored, the settings services return empty texts rather than failing.
        const ClientCardSettings card = waitTask(getIt<ClientCardSettingsService>().getClientCardSettings());
        QCOMPARE(card.eventId, QString());
        QCOMPARE(card.eventName, QString());
        const AgencySettings agency = waitTask(getIt<AgencySettingsService>().getAgencySettings());
        QCOMPARE(agency.accountId, QString());
        QCOMPARE(agency.agencyName, QString());
        QCOMPARE(getIt<SearchModel>().eventId(), QString());
        // Kiosk mode starts off with no PIN.
        QVERIFY(!getIt<KioskModel>().enabled());
        QCOMPARE(getIt<KioskModel>().pin(), QString());
    }

    void settersChangeMemoryOnlyAndAlwaysNotify()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        // Taken after setup, so only writes made by the setters below would change the count.
        const int writes = env.store().writes;
        ClientCardModel &card = getIt<ClientCardModel>();
        AgencyModel &agency = getIt<AgencyModel>();
        SearchModel &search = getIt<SearchModel>();
        KioskModel &kiosk = getIt<KioskModel>();
        QSignalSpy cardId(&card, &ClientCardModel::eventIdChanged);
        QSignalSpy agencyName(&agency, &AgencyModel::agencyNameChanged);
        QSignalSpy searchText(&search, &SearchModel::searchTextChanged);
        QSignalSpy pin(&kiosk, &KioskModel::pinChanged);

        card.setEventId(QStringLiteral("ev-1"));
        // Setting the same id twice signals twice, so the count below is 2; the same holds for the
        // repeated PIN.
        card.setEventId(QStringLiteral("ev-1"));
        agency.setAccountId(QStringLiteral("acc-2"));
        agency.setAgencyName(QStringLiteral("Hafen"));
        search.setSearchText(QStringLiteral("Mia"));
        kiosk.setEnabled(true);
        kiosk.setPin(QStringLiteral("4711"));
        kiosk.setPin(QStringLiteral("4711"));

        QCOMPARE(cardId.count(), 2);
        // setAccountId does not signal agencyNameChanged, so only setAgencyName counts here.
        QCOMPARE(agencyName.count(), 1);
        QCOMPARE(searchText.count(), 1);
        QCOMPARE(pin.count(), 2);
        QCOMPARE(env.store().writes, writes);

        // Reads the log file itself: the name setter logs its new value.
        QFile log(getIt<LoggingService>().logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[AgencyModel]: agencyName(Hafen)"));
    }

    void kioskEndsWithRestart()
    {
        {
            // The inner scope destroys this environment before the next one is created, which
            // simulates a restart.
            TestEnvironment env;
            env.setupLocator();
            getIt<KioskModel>().setEnabled(true);
            getIt<KioskModel>().setPin(QStringLiteral("4711"));
            // Enabling kiosk mode and setting a PIN write no key, so the next environment starts
            // with kiosk mode off.
            QVERIFY(env.storedKeys().isEmpty());
        }
        TestEnvironment env;
        env.setupLocator();
        QVERIFY(!getIt<KioskModel>().enabled());
        QCOMPARE(getIt<KioskModel>().pin(), QString());
    }

    void settingsServicesWriteTheirKeys()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        waitTask(getIt<ClientCardSettingsService>().setClientCardSettings({QStringLiteral("ev-9"), QStringLiteral("Gala")}));
        waitTask(getIt<AgencySettingsService>().setAgencySettings({QStringLiteral("acc-9"), QStringLiteral("Agentur")}));
        QCOMPARE(env.store().getString(QStringLiteral("client_card_guest_attribution_event_id")), QStringLiteral("ev-9"));
        QCOMPARE(env.store().getString(QStringLiteral("scanner_guest_attribution_event_name")), QStringLiteral("Gala"));
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_account_id")), QStringLiteral("acc-9"));
        QCOMPARE(env.store().getString(QStringLiteral("agency_settings_agency_name")), QStringLiteral("Agentur"));
        QCOMPARE(waitTask(getIt<ClientCardSettingsService>().getClientCardSettings()).eventName, QStringLiteral("Gala"));
        QCOMPARE(waitTask(getIt<AgencySettingsService>().getAgencySettings()).accountId, QStringLiteral("acc-9"));
        // Reading logs both values, each under its field's name.
        const QString log = logText();
        for (const char *line : {"[ClientCardSettingsService]: getClientCardSettings(): eventId: ev-9",
                                 "[ClientCardSettingsService]: getClientCardSettings(): eventName: Gala",
                                 "[AgencySettingsService]: getAgencySettings(): accountId: acc-9",
                                 "[AgencySettingsService]: getAgencySettings(): agencyName: Agentur"})
            QVERIFY2(log.contains(QLatin1String(line)), line);
        // Choosing no event stores empty texts, not stale ones.
        waitTask(getIt<ClientCardSettingsService>().setClientCardSettings({}));
        // Clearing the choice leaves both keys present with empty texts.
        QCOMPARE(env.store().getString(QStringLiteral("client_card_guest_attribution_event_id")), QString());
        QCOMPARE(env.store().getString(QStringLiteral("scanner_guest_attribution_event_name")), QString());
    }
};

// Runs the tests with only a core application, no GUI.
QTEST_GUILESS_MAIN(TestSelections)
#include "tst_selections.moc"
