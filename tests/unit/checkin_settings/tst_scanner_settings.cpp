/*
 * Checks how the scanner settings service turns six stored text keys into a ScannerSettings
 * record, how it writes that record back, and how the separate submit-without-Enter switch
 * behaves. It also spot-checks the enum name and translation-key tables. Each test builds its own
 * TestEnvironment and must call setupLocator before getIt. It then seeds the in-memory store
 * through store() and waits on the service's coroutine tasks with waitTask. Each data-driven test
 * has a _data slot that declares columns and rows, and the test slot QFETCHes them with the same
 * names and types.
 */
#include "di/locator.h"
#include "memory_key_value_store.h"
#include "base/exceptions.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QTest>

using Stored = QList<std::pair<QString, QString>>;
// QTest columns and QFETCH can only carry registered metatypes, so without these three
// declarations the data-driven slots below do not compile.
Q_DECLARE_METATYPE(Stored)
Q_DECLARE_METATYPE(ScannerSettings)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The stored keys as installed stations hold them, spelled out so that a renamed key shows up.
const QString checkinModeKey = QStringLiteral("scanner_checkin_mode");
const QString escortCheckinModeKey = QStringLiteral("scanner_escort_checkin_mode");
const QString cameraCheckinModeKey = QStringLiteral("scanner_camera_checkin_mode");
const QString checkinPrintModeKey = QStringLiteral("scanner_checkin_print_mode");
const QString printModeKey = QStringLiteral("scanner_print_compatibility_mode");
const QString notificationModeKey = QStringLiteral("scanner_notification_mode");

// The record that allSix() spells out as text. Reads are compared against it, and writing it must
// leave exactly allSix() in the store.
const ScannerSettings nonDefault{CheckinMode::autoCheckOut, EscortCheckinMode::mainGuestOnly, CameraCheckinMode::hidden,
                                 CheckinPrintMode::autoPrintLabel, PrintMode::silent, NotificationMode::disabled};

// Pairs come in stored-key order, so index 4 is printModeKey, which the brother row relies on.
// Only the check-in mode text can be varied, so parse cases change one value and keep the other
// five valid.
Stored allSix(const QString &checkinMode = QStringLiteral("CheckinMode.autoCheckOut"))
{
    return {{checkinModeKey, checkinMode},
            {escortCheckinModeKey, QStringLiteral("EscortCheckinMode.mainGuestOnly")},
            {cameraCheckinModeKey, QStringLiteral("CameraCheckinMode.hidden")},
            {checkinPrintModeKey, QStringLiteral("CheckinPrintMode.autoPrintLabel")},
            {printModeKey, QStringLiteral("PrintMode.silent")},
            {notificationModeKey, QStringLiteral("NotificationMode.disabled")}};
}

// Works on its own copy. It stops at the first matching pair, so removeAt never shifts an element
// past the loop, and an absent key returns the list unchanged. With keepEmpty the key stays but
// holds an empty string, which the read must treat like a missing key.
Stored without(Stored stored, const QString &key, bool keepEmpty = false)
{
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored[i].first == key) {
            if (keepEmpty)
                stored[i].second.clear();
            else
                stored.removeAt(i);
            break;
        }
    return stored;
}

// Only sets or overwrites keys and never deletes them, so keys stored earlier in the same
// environment stay in place. submitWithoutEnter relies on this when it stores allSix() to fill in
// the key left out before.
void store(TestEnvironment &env, const Stored &stored)
{
    for (const auto &[key, value] : stored)
        env.store().setString(key, value);
}
} // namespace

class TestScannerSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<ScannerSettings>("expected");
        QTest::newRow("fresh installation") << Stored{} << ScannerSettings{};
        QTest::newRow("all six stored") << allSix() << nonDefault;
        // Five valid values plus one missing key must not yield a record mixing those five with a
        // default. The whole record falls back to ScannerSettings{}.
        QTest::newRow("one key missing: full default, not a mix")
            << without(allSix(), notificationModeKey) << ScannerSettings{};
        QTest::newRow("one key empty: full default")
            << without(allSix(), escortCheckinModeKey, true) << ScannerSettings{};
        ScannerSettings checkOut = nonDefault;
        checkOut.checkinMode = CheckinMode::checkOut;
        // Parsing looks only at the text after the first point. "checkOut" has no point and is
        // used whole, and "Whatever.checkOut" also yields CheckinMode::checkOut.
        QTest::newRow("value without enum prefix") << allSix(QStringLiteral("checkOut")) << checkOut;
        QTest::newRow("prefix is not checked, only the part after the first point")
            << allSix(QStringLiteral("Whatever.checkOut")) << checkOut;
        Stored brother = allSix();
        // Index 4 is the print mode. Reading accepts PrintMode::brother even though
        // getSupportedPrintModes lists only normal and silent.
        brother[4].second = QStringLiteral("PrintMode.brother");
        ScannerSettings withBrother = nonDefault;
        withBrother.printMode = PrintMode::brother;
        QTest::newRow("brother is read although not offered") << brother << withBrother;
    }
    void read()
    {
        QFETCH(Stored, stored);
        QFETCH(ScannerSettings, expected);
        // A fresh environment per row keeps keys from an earlier row from reaching this one.
        TestEnvironment env;
        env.setupLocator();
        store(env, stored);
        QCOMPARE(waitTask(getIt<ScannerSettingsService>().getScannerSettings()), expected);
    }

    // Names must match exactly: letter case counts, only the first point splits, so "checkOut.x"
    // stays whole, and trailing blanks are kept. The message quotes the text after the first
    // point.
    void unknownNameFails_data()
    {
        QTest::addColumn<QString>("checkinMode");
        QTest::addColumn<QString>("message");
        QTest::newRow("letter case differs") << "CheckinMode.CheckOut" << "No enum value with that name: \"CheckOut\"";
        QTest::newRow("a second point stays in the name") << "CheckinMode.checkOut.x" << "No enum value with that name: \"checkOut.x\"";
        QTest::newRow("trailing blank") << "CheckinMode.checkIn " << "No enum value with that name: \"checkIn \"";
    }
    void unknownNameFails()
    {
        QFETCH(QString, checkinMode);
        QFETCH(QString, message);
        TestEnvironment env;
        env.setupLocator();
        store(env, allSix(checkinMode));
        // Any exception other than StationException escapes the catch and fails the test, as does
        // a read that returns normally.
        try {
            waitTask(getIt<ScannerSettingsService>().getScannerSettings());
            QFAIL("read succeeded");
        } catch (const StationException &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void writeStoresAllSixAndReadsBack()
    {
        TestEnvironment env;
        env.setupLocator();
        ScannerSettingsService &service = getIt<ScannerSettingsService>();
        waitTask(service.setScannerSettings(nonDefault));
        // On a fresh environment one write leaves exactly six keys, so writing adds no key beyond
        // the six.
        QCOMPARE(env.storedKeys().size(), 6);
        for (const auto &[key, value] : allSix())
            QCOMPARE(env.store().getString(key), value);
        QCOMPARE(waitTask(service.getScannerSettings()), nonDefault);

        // A record holding brother can be written and read back, even though brother is not among
        // the supported print modes.
        ScannerSettings brother = nonDefault;
        brother.printMode = PrintMode::brother;
        waitTask(service.setScannerSettings(brother));
        QCOMPARE(env.store().getString(printModeKey), QStringLiteral("PrintMode.brother"));
        QCOMPARE(waitTask(service.getScannerSettings()), brother);
    }

    // The switch for scanners without Enter lives under its own key: off unless stored as
    // "true", and neither part of the six keys' all-or-nothing reading nor disturbed by it.
    void submitWithoutEnter_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("fresh installation") << std::optional<QString>() << false;
        QTest::newRow("on") << std::optional<QString>(QStringLiteral("true")) << true;
        QTest::newRow("off") << std::optional<QString>(QStringLiteral("false")) << false;
        QTest::newRow("other spelling") << std::optional<QString>(QStringLiteral("TRUE")) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    }
    void submitWithoutEnter()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, expected);
        TestEnvironment env;
        env.setupLocator();
        // The nullopt row leaves the key absent, while the empty-string row stores the key with no
        // text. Both must read as off, because only the exact text "true" turns the switch on.
        if (stored)
            env.store().setString(KeyboardScannerSettingsService::submitWithoutEnterKey, *stored);
        KeyboardScannerSettingsService &keyboard = getIt<KeyboardScannerSettingsService>();
        QCOMPARE(keyboard.submitWithoutEnter(), expected);

        // Five of the six check-in keys and the switch: still the full default record.
        store(env, without(allSix(), notificationModeKey));
        // Setting the switch to the opposite of its first reading lets the later checks show that
        // neither reading nor writing the settings record changes it.
        keyboard.setSubmitWithoutEnter(!expected);
        QCOMPARE(waitTask(getIt<ScannerSettingsService>().getScannerSettings()), ScannerSettings{});
        // Adding the missing notification key completes the six, so the same reader now returns
        // nonDefault.
        store(env, allSix());
        QCOMPARE(waitTask(getIt<ScannerSettingsService>().getScannerSettings()), nonDefault);
        // Writing the default record rewrites all six keys but must leave the switch as set above.
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(ScannerSettings{}));
        QCOMPARE(keyboard.submitWithoutEnter(), !expected);
        // The switch is stored as the text "true" or "false", not as an absent or present key.
        QCOMPARE(env.store().getString(KeyboardScannerSettingsService::submitWithoutEnterKey),
                 expected ? QStringLiteral("false") : QStringLiteral("true"));
        // The six settings keys plus the switch key, and nothing else.
        QCOMPARE(env.storedKeys().size(), 7);
    }

    void namesAndKeys()
    {
        // The stored texts and translation keys are shared with the server's tables and old
        // installations; spot-check the ends of each table so a reordering shows up.
        QCOMPARE(enumStoredText(CheckinMode::showDetailsInWeb), QStringLiteral("CheckinMode.showDetailsInWeb"));
        QCOMPARE(enumShortNameKey(CheckinMode::showDetails), QStringLiteral("CHECKIN_MODE.TICKET_DETAILS"));
        QCOMPARE(enumShortNameKey(CheckinMode::checkInAndOut), QStringLiteral("CHECKIN_MODE.CHECK_IN_OR_OUT"));
        QCOMPARE(enumTitleKey(CheckinMode::showDetailsInWeb), QStringLiteral("SETTINGS.CHECKIN_MODE_TITLE.SHOW_WEB_DETAILS"));
        QCOMPARE(enumShortNameKey(EscortCheckinMode::mainGuestOnly), QStringLiteral("ESCORT_MODE.MAIN_ONLY"));
        QCOMPARE(enumTitleKey(CameraCheckinMode::off), QStringLiteral("SETTINGS.CAMERA_MODE.NO_CAMERA"));
        QCOMPARE(enumTitleKey(CheckinPrintMode::autoPrintLabel), QStringLiteral("SETTINGS.CHECKIN_PRINT_MODE_TITLE.AUTO"));
        QCOMPARE(enumStoredText(NotificationMode::disabled), QStringLiteral("NotificationMode.disabled"));
        QCOMPARE(PrintModeExtension::title(PrintMode::brother), QStringLiteral("SETTINGS.PRINT_MODE_TITLE.BROTHER"));
        // Brother is readable and writable but not offered, which is why only these two modes
        // appear here.
        QCOMPARE(PrintModeExtension::getSupportedPrintModes(), (QList<PrintMode>{PrintMode::normal, PrintMode::silent}));
        QCOMPARE(enumValues<EscortCheckinMode>().size(), 4);

        // The record's table: the keys in the order they are written and logged, and its log text.
        QCOMPARE(ScannerSettings::storedKeys(), (QStringList{checkinModeKey, escortCheckinModeKey, cameraCheckinModeKey, checkinPrintModeKey,
                                                             printModeKey, notificationModeKey}));
        // keyOf maps a member pointer of the record to its stored key.
        QCOMPARE(ScannerSettings::keyOf(&ScannerSettings::printMode), printModeKey);
        // The log text joins each field's stored text in the same order as storedKeys().
        QCOMPARE(nonDefault.toString(), QStringLiteral("ScannerSettings(CheckinMode.autoCheckOut, EscortCheckinMode.mainGuestOnly, "
                                                       "CameraCheckinMode.hidden, CheckinPrintMode.autoPrintLabel, PrintMode.silent, "
                                                       "NotificationMode.disabled)"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestScannerSettings)
#include "tst_scanner_settings.moc"
