#include "di/locator.h"
#include "memory_key_value_store.h"
#include "modules/forms/control_rules.h"
#include "pages/settings_page.h"
#include "services/local/snackbar_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/brother_model.h"
#include "states/client_card_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QSignalSpy>
#include <QTest>

namespace {
ScannerSettings stored()
{
    return waitTask(getIt<ScannerSettingsService>().getScannerSettings());
}

void store(const QStringList &texts)
{
    const QStringList keys{"scanner_checkin_mode", "scanner_escort_checkin_mode", "scanner_camera_checkin_mode", "scanner_checkin_print_mode",
                           "scanner_print_compatibility_mode", "scanner_notification_mode"};
    for (qsizetype i = 0; i < keys.size(); ++i)
        getIt<KeyValueStore>().setString(keys[i], texts[i]);
}

void settle()
{
    QTest::qWait(50);
}

QStringList values(const QVariantList &items)
{
    QStringList list;
    for (const QVariant &item : items)
        list.append(item.value<SelectItem>().value);
    return list;
}

// The drop-downs the page shows, by their stored keys.
const QString checkinModeKey = QStringLiteral("scanner_checkin_mode");
const QString escortModeKey = QStringLiteral("scanner_escort_checkin_mode");
const QString checkinPrintModeKey = QStringLiteral("scanner_checkin_print_mode");
const QString printModeKey = QStringLiteral("scanner_print_compatibility_mode");

QStringList offered(const SettingsPageState &page, const QString &key)
{
    return values(page.choice(key).items);
}
} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each drop-down stores its field at once and keeps the others, the camera placement and the
    // notification switch (which belongs to the menu page) included.
    void eachChangeKeepsTheRest_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("check-in mode") << checkinModeKey << "CheckinMode.checkOut";
        QTest::newRow("escort mode") << escortModeKey << "EscortCheckinMode.all";
        QTest::newRow("check-in print mode") << checkinPrintModeKey << "CheckinPrintMode.autoPrintLabel";
        QTest::newRow("print mode") << printModeKey << "PrintMode.silent";
    }
    void eachChangeKeepsTheRest()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TestEnvironment env;
        env.setupLocator();
        store({"CheckinMode.checkInAndOut", "EscortCheckinMode.manualSelection", "CameraCheckinMode.front", "CheckinPrintMode.manual",
               "PrintMode.normal", "NotificationMode.disabled"});
        SettingsPageState page;
        QTRY_VERIFY(page.loaded());
        QCOMPARE(page.selectedValue(escortModeKey), QStringLiteral("EscortCheckinMode.manualSelection"));
        ScannerSettings expected = stored();

        page.choose(field, value);
        QCOMPARE(page.selectedValue(field), value);
        if (field == checkinModeKey)
            expected.checkinMode = CheckinMode::checkOut;
        else if (field == escortModeKey)
            expected.escortCheckinMode = EscortCheckinMode::all;
        else if (field == checkinPrintModeKey)
            expected.checkinPrintMode = CheckinPrintMode::autoPrintLabel;
        else
            expected.printMode = PrintMode::silent;
        settle();
        const ScannerSettings now = stored();
        QCOMPARE(now.checkinMode, expected.checkinMode);
        QCOMPARE(now.escortCheckinMode, expected.escortCheckinMode);
        QCOMPARE(now.cameraCheckinMode, CameraCheckinMode::front);
        QCOMPARE(now.checkinPrintMode, expected.checkinPrintMode);
        QCOMPARE(now.printMode, expected.printMode);
        QCOMPARE(now.notificationMode, NotificationMode::disabled);
    }

    // The silent printer appears with silent printing and goes with normal printing; the print
    // modes offered are the desktop's two. A choice changes the value of its own drop-down only:
    // the rows stay, so the drop-down keeps the focus while the keyboard steps through it.
    void silentPrinterToggle()
    {
        TestEnvironment env;
        env.setupLocator();
        SettingsPageState page;
        QTRY_VERIFY(page.loaded());
        QSignalSpy resets(page.printChoices(), &QAbstractItemModel::modelReset);
        QSignalSpy rowChanges(page.printChoices(), &QAbstractItemModel::dataChanged);
        QCOMPARE(offered(page, printModeKey), (QStringList{"PrintMode.normal", "PrintMode.silent"}));
        QCOMPARE(offered(page, checkinModeKey).size(), 6);
        QCOMPARE(offered(page, escortModeKey).size(), 4);
        QVERIFY(!page.silentPrinterShown());
        QSignalSpy changed(&page, &SettingsPageState::selectionChanged);
        page.choose(printModeKey, QStringLiteral("PrintMode.silent"));
        QVERIFY(page.silentPrinterShown());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(rowChanges.count(), 1);
        QCOMPARE(rowChanges.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(rowChanges.first().at(2).value<QList<int>>(), QList<int>{SettingsChoiceList::ChosenValueRole});
        QCOMPARE(page.printChoices()->data(page.printChoices()->index(1), SettingsChoiceList::ChosenValueRole).toString(),
                 QStringLiteral("PrintMode.silent"));
        page.choose(printModeKey, QStringLiteral("PrintMode.normal"));
        QVERIFY(!page.silentPrinterShown());
        settle();
    }

    // A label printer mode stored by another station is not offered: no value shows, and a save
    // of another field writes it back as it was.
    void unofferedPrintModeWrittenBack()
    {
        TestEnvironment env;
        env.setupLocator();
        store({"CheckinMode.checkIn", "EscortCheckinMode.explicitGuest", "CameraCheckinMode.back", "CheckinPrintMode.manual",
               "PrintMode.brother", "NotificationMode.enabled"});
        SettingsPageState page;
        QTRY_VERIFY(page.loaded());
        QCOMPARE(page.selectedValue(printModeKey), QStringLiteral("PrintMode.brother"));
        QVERIFY(!offered(page, printModeKey).contains(page.selectedValue(printModeKey)));
        page.choose(checkinModeKey, QStringLiteral("CheckinMode.checkOut"));
        settle();
        QCOMPARE(stored().printMode, PrintMode::brother);
        QCOMPARE(stored().checkinMode, CheckinMode::checkOut);
    }

    // Once a network label printer is set up, label printing is offered too, and the button names
    // the printer; taking the address away withdraws the offer.
    void labelPrinterOffered()
    {
        TestEnvironment env;
        env.setupLocator();
        SettingsPageState page;
        QTRY_VERIFY(page.loaded());
        QCOMPARE(page.labelPrinterLabel(), QStringLiteral("LABEL_PRINTER.SET_UP"));
        QSignalSpy texts(&page, &SettingsPageState::textsChanged);
        BrotherSettings printer;
        printer.model = {QStringLiteral("QL_820NWB"), 15};
        printer.connectionTyp = LabelPort::NET;
        printer.printerAddress = QStringLiteral("10.0.0.5");
        printer.paperFormatId = QStringLiteral("15");
        getIt<BrotherModel>().setSettings(printer);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(offered(page, printModeKey), (QStringList{"PrintMode.normal", "PrintMode.silent", "PrintMode.brother"}));
        QCOMPARE(page.labelPrinterLabel(), QStringLiteral("QL-820NWB · 10.0.0.5 · 62 x 29 mm"));
        printer.printerAddress.reset();
        getIt<BrotherModel>().setSettings(printer);
        QCOMPARE(offered(page, printModeKey), (QStringList{"PrintMode.normal", "PrintMode.silent"}));
        // A label the model does not take is no usable printer either.
        printer.printerAddress = QStringLiteral("10.0.0.5");
        printer.paperFormatId = QStringLiteral("25");
        getIt<BrotherModel>().setSettings(printer);
        QCOMPARE(offered(page, printModeKey), (QStringList{"PrintMode.normal", "PrintMode.silent"}));
        settle();
    }

    // A damaged stored value never costs the good ones: a notice, no choice shown in its own
    // drop-down, the others as stored. A choice elsewhere writes only itself (the door stays on
    // check-out, push stays off); choosing the damaged field repairs it.
    void damagedValueNeverOverwritesGoodOnes()
    {
        TestEnvironment env;
        env.setupLocator();
        store({"CheckinMode.teleport", "EscortCheckinMode.explicitGuest", "CameraCheckinMode.front", "CheckinPrintMode.manual",
               "PrintMode.normal", "NotificationMode.disabled"});
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        SettingsPageState page;
        QTRY_VERIFY(page.loaded());
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices.first().first().toString().contains(checkinModeKey));
        QCOMPARE(page.selectedValue(checkinModeKey), QString());
        QCOMPARE(page.selectedValue(escortModeKey), QStringLiteral("EscortCheckinMode.explicitGuest"));

        page.choose(escortModeKey, QStringLiteral("EscortCheckinMode.all"));
        settle();
        KeyValueStore &kv = getIt<KeyValueStore>();
        QCOMPARE(kv.getString(checkinModeKey), std::optional<QString>(QStringLiteral("CheckinMode.teleport")));
        QCOMPARE(kv.getString(escortModeKey), std::optional<QString>(QStringLiteral("EscortCheckinMode.all")));
        QCOMPARE(kv.getString(QStringLiteral("scanner_camera_checkin_mode")), std::optional<QString>(QStringLiteral("CameraCheckinMode.front")));
        QCOMPARE(kv.getString(QStringLiteral("scanner_notification_mode")), std::optional<QString>(QStringLiteral("NotificationMode.disabled")));

        page.choose(checkinModeKey, QStringLiteral("CheckinMode.checkOut"));
        settle();
        QCOMPARE(stored().checkinMode, CheckinMode::checkOut);
        QCOMPARE(stored().escortCheckinMode, EscortCheckinMode::all);
        QCOMPARE(stored().notificationMode, NotificationMode::disabled);
    }

    // On a station that never stored its settings, the first choice makes the record whole, so
    // the door works with what the page showed and the one value chosen.
    void firstChoiceCompletesTheRecord()
    {
        TestEnvironment env;
        env.setupLocator();
        SettingsPageState page;
        QTRY_VERIFY(page.loaded());
        QCOMPARE(page.selectedValue(checkinModeKey), QStringLiteral("CheckinMode.checkIn"));
        page.choose(checkinModeKey, QStringLiteral("CheckinMode.checkOut"));
        settle();
        ScannerSettings expected = ScannerSettings::defaults();
        expected.checkinMode = CheckinMode::checkOut;
        QCOMPARE(stored(), expected);
    }

    // The event button names the client-card event only while there is an id.
    void eventButton()
    {
        TestEnvironment env;
        env.setupLocator();
        SettingsPageState page;
        ClientCardModel &cards = getIt<ClientCardModel>();
        cards.setEventName(QStringLiteral("Sommergala"));
        QCOMPARE(page.eventButtonLabel(), QStringLiteral("Event wählen"));
        cards.setEventId(QStringLiteral("ev-1"));
        QCOMPARE(page.eventButtonLabel(), QStringLiteral("Sommergala"));
        settle();
    }

    void helpTextLineBreaks()
    {
        QCOMPARE(ControlRules::withLineBreaks(QStringLiteral("Eins\\nZwei\\n\\nDrei")), QStringLiteral("Eins  \nZwei  \n  \nDrei"));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
