#include "di/locator.h"
#include "fake_scanner_service.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/scanner/scanner_key_router.h"
#include "pages/check_in_page.h"
#include "pages/kiosk_page.h"
#include "pages/settings_page.h"
#include "platform/key_value_store.h"
#include "qml_window.h"
#include "recording_print_service.h"
#include "scanner_keyboard.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/kiosk_model.h"
#include "states/theme_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

using namespace std::chrono_literals;

namespace {
FakeScannerService &scanner()
{
    return static_cast<FakeScannerService &>(getIt<ScanSubmitter>());
}

QStringList submitted()
{
    QStringList texts;
    for (const FakeScannerService::Call &call : std::as_const(scanner().calls))
        texts << call.text;
    return texts;
}

QString translated(const char *key)
{
    return getIt<LocalizationService>().translate(QString::fromLatin1(key));
}

const QString escortTicket = QStringLiteral("https://app.quorvel.example/proxy/api/download/visitor/v-1/invitation?type=escort&escort=2");

// The station's services with the pipeline and the printer as doubles, and the server's German
// texts, so the notices show the table's words.
struct World
{
    World()
    {
        env.setupLocator();
        Locator::instance().replaceWith<ScanSubmitter>(std::make_unique<FakeScannerService>());
        Locator::instance().replaceWith<DocumentPrinter>(std::make_unique<RecordingPrintService>());
        QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/server/data/translations/de.json"));
        if (file.open(QIODevice::ReadOnly))
            getIt<LocalizationService>().setCurrentTable(QStringLiteral("de"), parseJson(QString::fromUtf8(file.readAll())));
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
    }
    TestEnvironment env;
};

// The check-in page above a navigation button and a text field of the frame around it, with the
// station's keyboard rules (its Enter on a button) in the window.
struct CheckInScreen : QmlWindow
{
    CheckInScreen()
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 1024; height: 800; visible: true; color: Theme.palette.background\n"
                    "  FocusRing {}\n"
                    "  property int navClicks: 0\n"
                    "  property int navEnters: 0\n"
                    "  CheckInPage { anchors.fill: parent; anchors.bottomMargin: 64 }\n"
                    "  Button { objectName: \"navButton\"; anchors.bottom: parent.bottom; anchors.left: parent.left; width: 200; height: 56;\n"
                    "    text: \"Suche\"; focusPolicy: Qt.StrongFocus; onClicked: navClicks++\n"
                    "    Keys.onReturnPressed: navEnters++; Keys.onEnterPressed: navEnters++ }\n"
                    "  TextField { objectName: \"notes\"; anchors.bottom: parent.bottom; anchors.right: parent.right; width: 300 }\n"
                    "}",
                    QStringLiteral("scanner-keys-test.qml"))
        , keys{window.get()}
    {
    }
    bool ready()
    {
        if (!window || !QTest::qWaitForWindowExposed(view()))
            return false;
        page = view()->findChild<CheckInPageState *>();
        field = find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        return page && field && QTest::qWaitFor([&] { return field->hasActiveFocus(); });
    }
    // "nothing": the field lets go and no control takes the keyboard.
    void focus(const char *name)
    {
        if (QByteArray(name) == "nothing") {
            field->setFocus(false);
            QVERIFY(!field->hasActiveFocus());
            return;
        }
        QQuickItem *item = findDeep(name);
        QVERIFY2(item, name);
        item->forceActiveFocus();
        QVERIFY(item->hasActiveFocus());
    }
    int navClicks() const { return view()->property("navClicks").toInt(); }
    int navEnters() const { return view()->property("navEnters").toInt(); }
    QString fieldText() const { return field->property("text").toString(); }
    QString notes() const { return find("notes")->property("text").toString(); }

    Keyboard keys;
    CheckInPageState *page = nullptr;
    QQuickItem *field = nullptr;
};

struct KioskScreen : QmlWindow
{
    KioskScreen()
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 1024; height: 768; visible: true; color: Theme.palette.background\n"
                    "  FocusRing {}\n"
                    "  KioskPage { anchors.fill: parent }\n"
                    "}",
                    QStringLiteral("scanner-keys-kiosk-test.qml"))
        , keys{window.get()}
    {
    }
    bool ready()
    {
        if (!window || !QTest::qWaitForWindowExposed(view()))
            return false;
        page = view()->findChild<KioskPageState *>();
        field = find("scannerField")->findChild<QQuickItem *>(QStringLiteral("input"));
        if (!page || !field)
            return false;
        page->setReturnDelays(1h, 1h);
        return QTest::qWaitFor([&] { return field->hasActiveFocus(); });
    }

    Keyboard keys;
    KioskPageState *page = nullptr;
    QQuickItem *field = nullptr;
};

ScanResult agreements()
{
    ScanResult result;
    result.visitorId = QStringLiteral("v-4");
    GuestInfo guest;
    guest.visitorId = result.visitorId;
    guest.visitorCount = 1;
    Agreement photo;
    photo.id = QStringLiteral("ag-photo");
    photo.displayName = QStringLiteral("Foto- und Filmaufnahmen");
    photo.appearance = QStringLiteral("REQUIRED");
    guest.agreements = QList<Agreement>{photo};
    result.guestInfo = guest;
    result.needsAgreements = true;
    return result;
}
} // namespace

class TestScannerKeysUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A scan finds the scanner field wherever the focus is on the page or its frame, goes through
    // the scanner text rule and the page's submission, and the focused control acts on none of
    // its keys: no click for a blank, no Enter, no characters in another field.
    void checkInScanWhereverTheFocusIs_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("code");
        QTest::newRow("navigation button") << QByteArray("navButton") << "QV-SINGLE-0001" << "QV-SINGLE-0001";
        QTest::newRow("overlay's settings button, blanks in the code") << QByteArray("settingsButton") << "QV 0001 A" << "QV 0001 A";
        QTest::newRow("focus sink, QR identifier and Tab") << QByteArray("focusSink") << "]Q1QV-SINGLE-0001\t" << "QV-SINGLE-0001";
        QTest::newRow("another text field, GS1 with GS") << QByteArray("notes") << "]d20104012345678901\x1d" "10AB" << "010401234567890110AB";
        QTest::newRow("nothing focused, escort ticket") << QByteArray("nothing") << escortTicket << escortTicket;
    }
    void checkInScanWhereverTheFocusIs()
    {
        QFETCH(QByteArray, focus);
        QFETCH(QString, keys);
        QFETCH(QString, code);
        World world;
        QSignalSpy pushes(&getIt<NavigationService>(), &NavigationService::pushRequested);
        CheckInScreen screen;
        QVERIFY(screen.ready());
        screen.focus(focus.constData());

        screen.keys.scan(keys);
        QCOMPARE(submitted(), QStringList{code});
        // The code stands in the field, as if typed there.
        QCOMPARE(screen.fieldText(), code);
        QTest::qWait(150);
        QCOMPARE(screen.navClicks(), 0);
        QCOMPARE(screen.navEnters(), 0);
        QCOMPARE(pushes.size(), 0);
        QCOMPARE(screen.notes(), QString());
    }

    // Typed into the focused field the same rule applies: a Tab the scanner sends inside its
    // code keeps the focus in the field, so the Enter behind it still submits. The station's
    // own typing path (QTest) takes the same way.
    void checkInTypedIntoTheField()
    {
        World world;
        CheckInScreen screen;
        QVERIFY(screen.ready());
        screen.keys.scan(QStringLiteral("]C0QV-SINGLE-0001\t"));
        QCOMPARE(submitted(), QStringList{"QV-SINGLE-0001"});
        QCOMPARE(screen.fieldText(), QStringLiteral("QV-SINGLE-0001"));

        screen.page->reset();
        QTRY_VERIFY(screen.field->hasActiveFocus());
        screen.type(QStringLiteral("]Q1QV-PARTY-0002?type=escort&escort=1"));
        QTest::keyClick(screen.view(), Qt::Key_Return);
        QCOMPARE(submitted().last(), QStringLiteral("QV-PARTY-0002?type=escort&escort=1"));

        // A text of nothing but what a scanner adds is not submitted; an empty field still is.
        screen.page->reset();
        QTRY_VERIFY(screen.field->hasActiveFocus());
        screen.type(QStringLiteral("]Q1"));
        QTest::keyClick(screen.view(), Qt::Key_Return);
        QCOMPARE(submitted().size(), 2);
        QTRY_VERIFY(screen.field->hasActiveFocus());
        QCOMPARE(screen.fieldText(), QString());
        QTest::keyClick(screen.view(), Qt::Key_Return);
        QTRY_COMPARE(screen.page->overlay(), ScannerOverlay::Kind::Failure);
        QCOMPARE(screen.page->view().failureMessage, translated("FORMS.NO_INPUT"));
    }

    // A person is never taken for a scanner: slow keys reach the focused control in order, a
    // button still acts on them, and a scan right after a person's key is told apart.
    void checkInPersonTyping()
    {
        World world;
        CheckInScreen screen;
        QVERIFY(screen.ready());
        screen.focus("notes");
        screen.keys.slowly(QStringLiteral("Abcd"), true);
        QTRY_COMPARE(screen.notes(), QStringLiteral("Abcd"));

        screen.focus("navButton");
        screen.keys.slowly(QStringLiteral(" "));
        QTRY_COMPARE(screen.navClicks(), 1);
        screen.keys.slowly(QString(), true);
        QTRY_COMPARE(screen.navEnters(), 1);
        // The platform's own key path, with the times it gives.
        QTest::keyClick(screen.view(), Qt::Key_Space);
        QTRY_COMPARE(screen.navClicks(), 2);

        screen.focus("notes");
        screen.keys.type(QStringLiteral("z"), 400, false);
        screen.keys.scan(QStringLiteral("QV-1234"));
        QCOMPARE(submitted(), QStringList{"QV-1234"});
        QTRY_COMPARE(screen.notes(), QStringLiteral("Abcdz"));

        // Slow typing in the scanner field stays there until Enter.
        screen.page->reset();
        QTRY_VERIFY(screen.field->hasActiveFocus());
        screen.keys.slowly(QStringLiteral("qv-77"));
        QTRY_COMPARE(screen.fieldText(), QStringLiteral("qv-77"));
        QCOMPARE(submitted().size(), 1);
    }

    // Scanners that send no Enter: with the switch on, a burst and a pause is a scan, in the field
    // or outside it; slow typing never is. With the switch off, such a burst caught outside the
    // field waits in the field, unsubmitted.
    void checkInWithoutEnter()
    {
        World world;
        CheckInScreen screen;
        QVERIFY(screen.ready());
        auto *router = screen.view()->findChild<ScannerKeyRouter *>(QStringLiteral("keyRouter"));
        QVERIFY(router);
        QVERIFY(!router->submitWithoutEnter());
        getIt<KeyboardScannerSettingsService>().setSubmitWithoutEnter(true);
        QVERIFY(router->submitWithoutEnter());

        screen.focus("navButton");
        screen.keys.scan(QStringLiteral("QV-PAUSE-1"), false);
        QTRY_COMPARE(submitted(), QStringList{"QV-PAUSE-1"});
        QCOMPARE(screen.navClicks(), 0);

        screen.page->reset();
        QTRY_VERIFY(screen.field->hasActiveFocus());
        screen.keys.scan(QStringLiteral("]Q1QV-PAUSE-2"), false);
        QTRY_COMPARE(submitted(), (QStringList{"QV-PAUSE-1", "QV-PAUSE-2"}));

        screen.page->reset();
        QTRY_VERIFY(screen.field->hasActiveFocus());
        screen.keys.slowly(QStringLiteral("abc"));
        QTest::qWait(800);
        QCOMPARE(screen.fieldText(), QStringLiteral("abc"));
        QCOMPARE(submitted().size(), 2);

        getIt<KeyboardScannerSettingsService>().setSubmitWithoutEnter(false);
        screen.page->reset();
        screen.focus("navButton");
        screen.keys.scan(QStringLiteral("QV-NO-ENTER"), false);
        QTRY_COMPARE(screen.fieldText(), QStringLiteral("QV-NO-ENTER"));
        QTRY_VERIFY(screen.field->hasActiveFocus());
        QTest::qWait(400);
        QCOMPARE(submitted().size(), 2);
        QCOMPARE(screen.navClicks(), 0);
    }

    // The interface thread stalls halfway through a scan (a long frame, a slow call): the burst's
    // timer is overdue and fires first, and the rest of the code comes after it with the times it
    // was typed at, as the platform's queue delivers it. The whole code is submitted once, never
    // its first half.
    void aStallNeverCutsACode_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::addColumn<bool>("withoutEnter");
        QTest::addColumn<int>("stallMs");
        QTest::newRow("outside the field, Enter") << QByteArray("navButton") << false << 400;
        QTest::newRow("outside the field, no Enter") << QByteArray("navButton") << true << 700;
        QTest::newRow("in the field, no Enter") << QByteArray("scannerField") << true << 700;
    }
    void aStallNeverCutsACode()
    {
        QFETCH(QByteArray, focus);
        QFETCH(bool, withoutEnter);
        QFETCH(int, stallMs);
        World world;
        CheckInScreen screen;
        QVERIFY(screen.ready());
        getIt<KeyboardScannerSettingsService>().setSubmitWithoutEnter(withoutEnter);
        if (focus != "scannerField")
            screen.focus(focus.constData());

        screen.keys.type(QStringLiteral("QV-STALL-"), 4, false);
        screen.keys.now -= 1000;
        QThread::msleep(stallMs);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        screen.keys.type(QStringLiteral("0001"), 4, !withoutEnter);
        QTRY_COMPARE(submitted(), QStringList{"QV-STALL-0001"});
        QTest::qWait(withoutEnter ? 500 : 200);
        QCOMPARE(submitted(), QStringList{"QV-STALL-0001"});
        QCOMPARE(screen.navClicks(), 0);
        QCOMPARE(screen.navEnters(), 0);
    }

    // A modal sheet that leaves the focus on the page behind it still takes that page out of
    // front: a person's keys are not held back, and a burst is not routed to the page.
    void modalSheetStopsTheRouting()
    {
        World world;
        CheckInScreen screen;
        QVERIFY(screen.ready());
        QQmlComponent component(screen.view()->contentItem() ? qmlEngine(screen.view()->contentItem()) : nullptr);
        component.setData("import QtQuick\nimport QtQuick.Controls\nPopup { modal: true; focus: false; width: 300; height: 200 }",
                          QUrl(QStringLiteral("modal-sheet.qml")));
        std::unique_ptr<QObject> sheet(component.create());
        QVERIFY2(sheet, qPrintable(component.errorString()));
        sheet->setProperty("parent", QVariant::fromValue<QQuickItem *>(screen.view()->contentItem()));
        screen.focus("notes");
        QMetaObject::invokeMethod(sheet.get(), "open");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(screen.findDeep("notes")->hasActiveFocus());

        screen.keys.scan(QStringLiteral("QV-BEHIND-1"));
        QTest::qWait(150);
        QCOMPARE(submitted(), QStringList{});
        QCOMPARE(screen.fieldText(), QString());
    }

    // While the failure overlay waits for its button, or a scan is still with the server, a code
    // caught outside the field goes nowhere, as it always did; now a notice says why.
    void checkInNoticesWhenACodeGoesNowhere()
    {
        World world;
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        CheckInScreen screen;
        QVERIFY(screen.ready());
        scanner().answers = {refusedScan()};
        screen.keys.scan(QStringLiteral("QV-NOPE"));
        QTRY_COMPARE(screen.page->overlay(), ScannerOverlay::Kind::Failure);
        QVERIFY(!screen.field->hasActiveFocus());

        screen.keys.scan(QStringLiteral("QV-OTHER"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), translated("SCANNER.RESET_FIRST"));
        QVERIFY(notices.first().first().toString().contains(QStringLiteral("Weiter")));
        QCOMPARE(submitted(), QStringList{"QV-NOPE"});
        QCOMPARE(screen.fieldText(), QStringLiteral("QV-NOPE"));
        QCOMPARE(screen.page->overlay(), ScannerOverlay::Kind::Failure);
        QVERIFY(!screen.save(QStringLiteral("scanner-keys-failure")).isEmpty());

        screen.page->reset();
        QTRY_VERIFY(screen.field->hasActiveFocus());
        scanner().holding = true;
        screen.keys.scan(QStringLiteral("QV-SLOW"));
        QCOMPARE(screen.page->scansInFlight(), 1);
        screen.keys.scan(QStringLiteral("QV-NEXT"));
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.last().first().toString(), translated("SCANNER.SCAN_IN_PROGRESS"));
        QCOMPARE(submitted(), (QStringList{"QV-NOPE", "QV-SLOW"}));
        scanner().release();
        QTRY_COMPARE(screen.page->scansInFlight(), 0);
        // The server answered: the next code is taken again.
        scanner().holding = false;
        screen.focus("navButton");
        screen.keys.scan(QStringLiteral("QV-NEXT"));
        QCOMPARE(submitted(), (QStringList{"QV-NOPE", "QV-SLOW", "QV-NEXT"}));
    }

    // Ten thousand characters, caught outside the field or typed into it, are refused with a
    // notice without hanging, and the page goes on working.
    void checkInTooLong()
    {
        World world;
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        CheckInScreen screen;
        QVERIFY(screen.ready());
        const QString flood(10000, QLatin1Char('q'));
        screen.focus("navButton");
        screen.keys.type(flood, 1);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), translated("SCANNER.CODE_TOO_LONG"));
        QCOMPARE(screen.fieldText(), QString());

        screen.field->forceActiveFocus();
        screen.keys.type(flood, 1, false);
        QCOMPARE(screen.fieldText().size(), ScannerKeyRouter::fieldLimit());
        screen.keys.scan(QString());
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.last().first().toString(), translated("SCANNER.CODE_TOO_LONG"));
        QCOMPARE(submitted(), QStringList());
        QCOMPARE(screen.navClicks(), 0);

        QTRY_VERIFY(screen.field->hasActiveFocus());
        QCOMPARE(screen.fieldText(), QString());
        screen.keys.scan(QString(ScannerText::maxLength, QLatin1Char('w')));
        screen.focus("navButton");
        screen.keys.scan(QStringLiteral("QV-AFTER"));
        QCOMPARE(submitted(), (QStringList{QString(ScannerText::maxLength, QLatin1Char('w')), "QV-AFTER"}));
    }

    // The kiosk takes a guest's code wherever the focus went (nothing, a card's button), with
    // the same rule; the button never acts on it.
    void kioskScanWhereverTheFocusIs()
    {
        World world;
        KioskScreen screen;
        QVERIFY(screen.ready());
        scanner().answers = {agreements(), welcomeScan()};
        screen.field->setFocus(false);
        screen.keys.scan(QStringLiteral("]Q1QV-AGREE-4\t"));
        QCOMPARE(submitted(), QStringList{"QV-AGREE-4"});
        QTRY_COMPARE(screen.page->overlay(), ScannerOverlay::Kind::Signature);

        QQuickItem *submit = screen.findDeep("submitButton");
        QVERIFY(submit);
        submit->forceActiveFocus();
        QVERIFY(submit->hasActiveFocus());
        screen.keys.scan(QStringLiteral("QV SEAT 1"));
        QCOMPARE(submitted(), (QStringList{"QV-AGREE-4", "QV SEAT 1"}));
        QVERIFY(!scanner().calls.last().agreements);
        QTRY_COMPARE(screen.page->overlay(), ScannerOverlay::Kind::Success);
        QCOMPARE(scanner().calls.size(), 2);
    }

    // A person at the kiosk is not a scanner; with the switch on a burst without Enter is.
    void kioskPersonAndWithoutEnter()
    {
        World world;
        KioskScreen screen;
        QVERIFY(screen.ready());
        screen.field->setFocus(false);
        screen.keys.slowly(QStringLiteral("abcd"), true);
        QTest::qWait(300);
        QCOMPARE(submitted(), QStringList());

        getIt<KeyboardScannerSettingsService>().setSubmitWithoutEnter(true);
        scanner().answers = {welcomeScan()};
        screen.keys.scan(QStringLiteral("QV-SEAT-2"), false);
        QTRY_COMPARE(submitted(), QStringList{"QV-SEAT-2"});
        QTRY_COMPARE(screen.page->overlay(), ScannerOverlay::Kind::Success);
        // Into the focused field as well.
        QTRY_VERIFY(screen.field->hasActiveFocus());
        screen.keys.scan(QStringLiteral("QV-SEAT-3"), false);
        QTRY_COMPARE(submitted(), (QStringList{"QV-SEAT-2", "QV-SEAT-3"}));
    }

    // While the unlock sheet is open, quick digits and Enter are the PIN keypad's: nothing is
    // routed to the scanner field.
    void kioskUnlockSheetKeepsItsKeys()
    {
        World world;
        getIt<KioskModel>().setEnabled(true);
        getIt<KioskModel>().setPin(QStringLiteral("24681357"));
        KioskScreen screen;
        QVERIFY(screen.ready());
        auto *router = screen.view()->findChild<ScannerKeyRouter *>(QStringLiteral("keyRouter"));
        QVERIFY(router);
        QCOMPARE(router->watchedWindow(), screen.view());
        NumericKeypadState *keypad = screen.page->unlockKeypad();
        keypad->setResetDelay(1h);
        screen.click(screen.find("lockButton"));
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = screen.findDeep("unlockKeypad")) && sheet->isVisible() && sheet->hasActiveFocus());
        QCOMPARE(router->watchedWindow(), nullptr);

        screen.keys.scan(QStringLiteral("9999"));
        QCOMPARE(keypad->display().count(QLatin1Char('X')), 4);
        QTest::qWait(150);
        QCOMPARE(submitted(), QStringList());
        QCOMPARE(screen.field->property("text").toString(), QString());
    }

    // The settings page's switch, below the check-in section, stores its own key and leaves the
    // six check-in settings keys alone.
    void settingsSwitch()
    {
        World world;
        QmlWindow screen("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                         "ApplicationWindow { width: 720; height: 1100; visible: true; color: Theme.palette.background\n"
                         "  SettingsPage { anchors.fill: parent }\n"
                         "}",
                         QStringLiteral("scanner-keys-settings-test.qml"));
        QVERIFY(QTest::qWaitForWindowExposed(screen.view()));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = screen.findDeep("submitWithoutEnterSwitch")) && row->isVisible());
        QCOMPARE(screen.findDeep("switchTitle")->property("text").toString(), translated("SETTINGS.SUBMIT_WITHOUT_ENTER_TITLE"));
        QVERIFY(!translated("SETTINGS.SUBMIT_WITHOUT_ENTER_SUB_TITLE").startsWith(QStringLiteral("SETTINGS.")));
        // Below the check-in section's last control.
        QVERIFY(row->mapToScene(QPointF()).y() > screen.findDeep("kioskSettings")->mapToScene(QPointF()).y());
        const QStringList before = world.env.storedKeys();
        QQuickItem *toggle = screen.findDeep("switch");
        QVERIFY(!toggle->property("checked").toBool());

        screen.click(toggle);
        QTRY_VERIFY(getIt<KeyboardScannerSettingsService>().submitWithoutEnter());
        QCOMPARE(getIt<KeyValueStore>().getString(KeyboardScannerSettingsService::submitWithoutEnterKey), QStringLiteral("true"));
        QVERIFY(toggle->property("checked").toBool());
        QStringList after = world.env.storedKeys();
        after.removeAll(KeyboardScannerSettingsService::submitWithoutEnterKey);
        QCOMPARE(after, before);
        QVERIFY(!screen.save(QStringLiteral("scanner-keys-settings-switch")).isEmpty());

        screen.click(toggle);
        QTRY_VERIFY(!getIt<KeyboardScannerSettingsService>().submitWithoutEnter());
        QVERIFY(!toggle->property("checked").toBool());
    }
};

QTEST_MAIN(TestScannerKeysUi)
#include "tst_scanner_keys_ui.moc"
