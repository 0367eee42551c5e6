/*
 * Drives the label-printer settings screen's state object against a test environment whose
 * key-value store and printer driver are fakes. The tests check what the screen shows, the JSON it
 * writes under the settings service key, and what it hands the driver. Each test builds a
 * TestEnvironment, may seed the store, and then calls setupLocator before creating the page,
 * because the page and the helpers here reach services through getIt. The page loads
 * asynchronously, so tests wait for Mode::Ready before acting and poll the stored text with QTRY
 * checks. Helpers read the fake driver's records, the stored JSON and select-item values, and
 * measure the PDF the driver received.
 */
#include "di/locator.h"
#include "fake_label_printer_driver.h"
#include "memory_key_value_store.h"
#include "modules/printing/label_test_document.h"
#include "pages/brother_config_page.h"
#include "qml_window.h"
#include "services/local/snackbar_service.h"
#include "services/settings/brother_settings_service.h"
#include "states/brother_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
// Casts the registered driver down to the fake, so tests can set its canned results and read its
// journal. This holds only while the environment registers the fake under LabelPrinterDriver.
FakeLabelPrinterDriver &driver()
{
    return static_cast<FakeLabelPrinterDriver &>(getIt<LabelPrinterDriver>());
}

// Returns the raw stored JSON, or an empty string when the key is absent, so a check made before
// any save compares against an empty string.
QString storedText()
{
    return getIt<KeyValueStore>().getString(BrotherSettingsService::key).value_or(QString());
}

// Writes the JSON verbatim with no parsing. It must run before setupLocator so the page finds a
// saved record when it loads.
void storeSettings(TestEnvironment &env, const QString &json)
{
    env.store().setString(BrotherSettingsService::key, json);
}

// A saved network record in stored form. The model here has a hyphen where the page's values use
// an underscore, and the key is spelled connectionTyp. Exact-text comparisons below depend on both
// spellings and on this key order.
const QString networkPrinter = QStringLiteral("{\"model\":\"QL-820NWB\",\"connectionTyp\":\"NET\",\"printerAddress\":\"10.0.0.5\","
                                              "\"printMode\":\"SCALE\",\"autoCut\":false,\"alignment\":\"LEFT\","
                                              "\"orientation\":\"PORTRAIT\",\"paperFormatId\":\"15\"}");

// Pulls the value field of each SelectItem, in order, so a drop-down's offers compare as a string
// list. A variant holding something else yields a default-constructed item's value.
QStringList values(const QVariantList &items)
{
    QStringList list;
    for (const QVariant &item : items)
        list.append(item.value<SelectItem>().value);
    return list;
}

// Collects the first argument of every snackbar emission the spy caught, in emission order.
QStringList noticeTexts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &args : spy)
        result.append(args.at(0).toString());
    return result;
}

// Returns the first page's size in millimetres, converting at 72 points and 25.4 mm per inch. For
// example, a 62 mm width is about 175.7 pt, and 175.7 × 25.4 / 72 gives 62 back. Any page count
// other than one, including bytes that fail to load, returns an empty size, which the callers'
// half-millimetre tolerances then reject.
QSizeF pageSizeMm(const QByteArray &pdf)
{
    // The buffer is declared before the document, so it is destroyed after it and stays valid
    // while the document reads from it.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.pageCount() != 1)
        return {};
    const QSizeF points = document.pagePointSize(0);
    return {points.width() * 25.4 / 72, points.height() * 25.4 / 72};
}
} // namespace

class TestBrotherConfigPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every change is stored at once in the written form, as a network printer, and the next
    // print uses it; what this screen does not edit (fitting, alignment) stays as it was.
    void changesAreStoredAtOnce()
    {
        TestEnvironment env;
        storeSettings(env, networkPrinter);
        // The locator is set up only after seeding, so the shared settings are read from the
        // seeded record.
        env.setupLocator();
        BrotherConfigPageState page;
        QTRY_COMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);
        QCOMPARE(page.address(), QStringLiteral("10.0.0.5"));
        QCOMPARE(page.modelValue(), QStringLiteral("QL_820NWB"));
        QCOMPARE(page.labelValue(), QStringLiteral("15"));
        // The offered models come in this fixed order. The current model offers two labels, and
        // choosing the third model adds label 25.
        QCOMPARE(values(page.modelItems()), (QStringList{"QL_820NWB", "QL_800", "QL_1110NWB"}));
        QCOMPARE(values(page.labelItems()), (QStringList{"14", "15"}));
        QVERIFY(page.canTestPrint());

        page.chooseModel(QStringLiteral("QL_1110NWB"));
        QCOMPARE(values(page.labelItems()), (QStringList{"14", "15", "25"}));
        page.chooseLabel(QStringLiteral("25"));
        page.setAutoCut(true);
        page.setLandscape(true);
        // Each setter saves on its own. The address carries surrounding spaces that the stored
        // JSON no longer has.
        page.setAddress(QStringLiteral(" printer-2.local "));
        // Only the edited fields differ from the seed. printMode and alignment pass through
        // untouched in the same key order, so the whole text can be compared.
        QTRY_COMPARE(storedText(), QStringLiteral("{\"model\":\"QL-1110NWB\",\"connectionTyp\":\"NET\",\"printerAddress\":\"printer-2.local\","
                                                  "\"printMode\":\"SCALE\",\"autoCut\":true,\"alignment\":\"LEFT\","
                                                  "\"orientation\":\"LANDSCAPE\",\"paperFormatId\":\"25\"}"));
        // The shared settings model fetched through getIt holds exactly what the page built, and
        // that is what a later print reads.
        const BrotherSettings inUse = getIt<BrotherModel>().settings().value();
        QCOMPARE(inUse, page.settings());

        // A model without the chosen label falls back to the model's usual label.
        page.chooseModel(QStringLiteral("QL_820NWB"));
        // Label 25 is not among the two labels this model offers, so the page replaces it, here
        // with 15.
        QCOMPARE(page.labelValue(), QStringLiteral("15"));
        // Values that are not on offer change nothing.
        page.chooseLabel(QStringLiteral("25"));
        // An unknown model is ignored. Both values stay as they were, and the pending save still
        // carries label 15.
        page.chooseModel(QStringLiteral("UNSUPPORTED"));
        QCOMPARE(page.labelValue(), QStringLiteral("15"));
        QCOMPARE(page.modelValue(), QStringLiteral("QL_820NWB"));
        QTRY_VERIFY(storedText().contains(QStringLiteral("\"paperFormatId\":\"15\"")));
    }

    // From the defaults (a Bluetooth record with no model) nothing can print until an address,
    // a model and a label are chosen; then the record is a network printer.
    void fromTheDefaults()
    {
        TestEnvironment env;
        env.setupLocator();
        BrotherConfigPageState page;
        QTRY_COMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);
        // With no stored record the model is empty, so no labels are offered. The store stays
        // unwritten until something changes.
        QCOMPARE(page.modelValue(), QString());
        QVERIFY(page.labelItems().isEmpty());
        QVERIFY(!page.canTestPrint());
        QCOMPARE(storedText(), QString());

        page.setAddress(QStringLiteral("192.168.7.20"));
        // An address alone does not enable printing while the model is still missing.
        QVERIFY(!page.canTestPrint());
        page.chooseModel(QStringLiteral("QL_820NWB"));
        QCOMPARE(page.labelValue(), QStringLiteral("14")); // the stored label, which this model takes
        QVERIFY(page.canTestPrint());
        // With address, model and label set, the settings count as a usable network printer for
        // the fake driver.
        QVERIFY(page.settings().usableNetworkPrinter(driver()));
        QTRY_VERIFY(storedText().contains(QStringLiteral("\"connectionTyp\":\"NET\",\"printerAddress\":\"192.168.7.20\"")));
    }

    // Each row pairs a text with whether the static validator accepts it. IPv4, IPv6, host names
    // and single labels pass, each optionally followed by a port. A port must be non-empty and in
    // range, and 70000 fails. A bracketed host must be IPv6. Schemes, blanks, shell separators, a
    // leading hyphen and a 64-character label fail.
    void printerAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("IPv4") << "192.168.1.40" << true;
        QTest::newRow("IPv6") << "fd00::12" << true;
        QTest::newRow("host name") << "ql-820nwb.local" << true;
        QTest::newRow("single label") << "labelprinter" << true;
        QTest::newRow("octet too big") << "192.168.1.300" << false;
        QTest::newRow("with a port") << "10.0.0.1:9101" << true;
        QTest::newRow("host name and port") << "printer.local:9100" << true;
        QTest::newRow("IPv6 with a port") << "[fd00::12]:9100" << true;
        QTest::newRow("port out of range") << "10.0.0.1:70000" << false;
        QTest::newRow("empty port") << "10.0.0.1:" << false;
        QTest::newRow("brackets without IPv6") << "[printer]:9100" << false;
        // Without brackets the trailing group reads as part of a valid IPv6 address, not as a
        // port, so the text passes.
        QTest::newRow("IPv6 without brackets and port") << "fd00::12:9100" << true;
        QTest::newRow("with a scheme") << "http://10.0.0.1" << false;
        QTest::newRow("blank inside") << "my printer" << false;
        QTest::newRow("shell text") << "x;reboot" << false;
        QTest::newRow("leading hyphen") << "-printer" << false;
        QTest::newRow("empty") << "" << false;
        // A single label of 64 characters, one more than the 63 that DNS allows.
        QTest::newRow("label too long") << QString(64, QLatin1Char('a')) << false;
    }
    void printerAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // isPrinterAddress is static, so this test needs no environment.
        QCOMPARE(BrotherConfigPageState::isPrinterAddress(text), valid);
    }

    // A mistyped address is named and kept out of the settings; the printer in use stays.
    void mistypedAddressIsNotStored()
    {
        TestEnvironment env;
        storeSettings(env, networkPrinter);
        env.setupLocator();
        BrotherConfigPageState page;
        QTRY_COMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);
        // One octet is above 255.
        page.setAddress(QStringLiteral("10.0.0.500"));
        QVERIFY(page.addressInvalid());
        QVERIFY(!page.canTestPrint());
        // address() still reports the last valid address, not the rejected text.
        QCOMPARE(page.address(), QStringLiteral("10.0.0.5"));
        // A fixed wait gives any pending save time to land before the store is checked. A QTRY
        // here would pass at once and prove nothing.
        QTest::qWait(50);
        QCOMPARE(storedText(), networkPrinter);
        // A valid address clears the flag and is then stored.
        page.setAddress(QStringLiteral("10.0.0.50"));
        QVERIFY(!page.addressInvalid());
        QTRY_VERIFY(storedText().contains(QStringLiteral("\"printerAddress\":\"10.0.0.50\"")));
    }

    // The search asks for every model this station drives that can be on the network (not the
    // USB-only QL-800); a printer picked from the list brings
    // its address and model. No answer and a failed search say what to do instead.
    void searchAndPick()
    {
        TestEnvironment env;
        env.setupLocator();
        BrotherConfigPageState page;
        QTRY_COMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);

        waitTask(page.searchPrinters());
        // The fake records the model list each search asked for. The USB-only model is absent from
        // it.
        QCOMPARE(driver().discoveredModels.last(), (QStringList{"QL-820NWB", "QL-1110NWB"}));
        QCOMPARE(driver().netSearches.last(), LabelPrinterDriver::NetSearch::WithAnnouncements);
        QVERIFY(page.foundPrinters().isEmpty());
        // An empty result yields the none-found message key, not an empty message.
        QCOMPARE(page.searchMessage(), QStringLiteral("LABEL_PRINTER.NONE_FOUND"));

        // A non-empty discoveryFailure makes the fake's search fail. The page reports the failure
        // key and goes back to Ready instead of staying busy.
        driver().discoveryFailure = QStringLiteral("network unreachable");
        waitTask(page.searchPrinters());
        QCOMPARE(page.searchMessage(), QStringLiteral("LABEL_PRINTER.SEARCH_FAILED"));
        QCOMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);

        driver().discoveryFailure.clear();
        // Two results, of which only the first has an address field.
        driver().netFound = {{QStringLiteral("QL-1110NWB"), QStringLiteral("K1"), QStringLiteral("10.9.8.7"), QString(), QStringLiteral("BRW01"), QString()},
                             {QStringLiteral("QL-820NWB"), QStringLiteral("K2"), QString(), QString(), QString(), QString()}};
        waitTask(page.searchPrinters());
        // A printer without an address cannot be reached and is not listed.
        QCOMPARE(page.foundPrinters().size(), 1);
        const FoundLabelPrinter found = page.foundPrinters().first().value<FoundLabelPrinter>();
        QCOMPARE(found.title, QStringLiteral("QL-1110NWB"));
        // The subtitle joins the address and the node name with a middle dot.
        QCOMPARE(found.subtitle, QStringLiteral("10.9.8.7 · BRW01"));
        // A non-empty result clears the earlier failure message.
        QCOMPARE(page.searchMessage(), QString());

        // Picking index 0 takes both the address and the model from the entry. The label is 14, as
        // when a model is chosen from the defaults.
        page.pickFoundPrinter(0);
        QCOMPARE(page.address(), QStringLiteral("10.9.8.7"));
        QCOMPARE(page.modelValue(), QStringLiteral("QL_1110NWB"));
        QCOMPARE(page.labelValue(), QStringLiteral("14"));
        QTRY_VERIFY(storedText().contains(QStringLiteral("\"model\":\"QL-1110NWB\",\"connectionTyp\":\"NET\",\"printerAddress\":\"10.9.8.7\"")));
    }

    // The screen lists what the search found, each printer a row that picks it when tapped.
    void foundPrintersOnTheScreen()
    {
        TestEnvironment env;
        env.setupLocator();
        // The canned result is set before the window loads, so the search started by the button
        // returns it.
        driver().netFound = {{QStringLiteral("QL-1110NWB"), QStringLiteral("K1"), QStringLiteral("10.9.8.7"), QString(), QStringLiteral("BRW01"), QString()}};
        // Loads the real page component inside a window. Its state object is then found among the
        // window's children.
        QmlWindow window("import QtQuick\n"
                         "import QuorvelCheckin\n"
                         "Window { width: 480; height: 900; visible: true\n"
                         "    BrotherConfigPage { anchors.fill: parent }\n"
                         "}\n");
        QVERIFY(window.window);
        auto *state = window.window->findChild<BrotherConfigPageState *>();
        QVERIFY(state);
        QTRY_COMPARE(state->mode(), BrotherConfigPageState::Mode::Ready);
        window.click(window.findDeep("searchButton"));
        // The row exists only after the search completes, so it is polled by object name.
        QTRY_VERIFY(window.findDeep("foundPrinter0"));
        QQuickItem *row = window.findDeep("foundPrinter0");
        // Gathers every non-empty text property among the row's descendants, since the title and
        // subtitle may sit in nested items.
        QStringList texts;
        for (QQuickItem *item : row->findChildren<QQuickItem *>())
            if (item->metaObject()->indexOfProperty("text") >= 0 && !item->property("text").toString().isEmpty())
                texts.append(item->property("text").toString());
        QVERIFY(texts.contains(QStringLiteral("QL-1110NWB")));
        QVERIFY(texts.contains(QStringLiteral("10.9.8.7 · BRW01")));
        // Clicking the row picks the printer. The address is checked at once, without waiting.
        window.click(row);
        QCOMPARE(state->address(), QStringLiteral("10.9.8.7"));
    }

    // The test label goes the way of every label print: the settings just chosen, one page the
    // size of the label, and the print's own notices.
    void testPrint_data()
    {
        // Columns give the orientation switch and the expected page size. Landscape swaps the 62 ×
        // 29 mm sides.
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("pageMm");
        QTest::newRow("portrait") << false << QSizeF(62, 29);
        QTest::newRow("landscape") << true << QSizeF(29, 62);
    }
    void testPrint()
    {
        QFETCH(bool, landscape);
        QFETCH(QSizeF, pageMm);
        TestEnvironment env;
        storeSettings(env, networkPrinter);
        env.setupLocator();
        // A found entry matching the stored model and address is prepared for the print.
        driver().netFound = {{QStringLiteral("QL-820NWB"), QString(), QStringLiteral("10.0.0.5"), QString(), QString(), QString()}};
        // The spy exists before the page does, so the exact three-item list also shows that
        // loading emits no notice.
        QSignalSpy notices(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested);
        BrotherConfigPageState page;
        QTRY_COMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);
        page.setLandscape(landscape);

        // This spy is attached after setLandscape, so only the print's own mode changes are
        // counted.
        QSignalSpy modes(&page, &BrotherConfigPageState::modeChanged);
        waitTask(page.testPrint());
        QCOMPARE(modes.count(), 2); // printing, then ready again
        QCOMPARE(page.mode(), BrotherConfigPageState::Mode::Ready);
        // The notices arrive in order: connecting, job sent, success.
        QCOMPARE(noticeTexts(notices), (QStringList{"Verbinde mit Drucker...", "Druckauftrag verschickt!", "Druck Erfolgreich!"}));
        const auto &journal = *driver().journal;
        // One entry per print job, here a single job of one page.
        QCOMPARE(journal.pages, QList<int>{1});
        QCOMPARE(journal.applied.last().ipAddress, QStringLiteral("10.0.0.5"));
        // The stored paperFormatId string reaches the driver as the integer labelIndex 15.
        QCOMPARE(journal.applied.last().labelIndex, 15);
        QCOMPARE(journal.applied.last().orientation, landscape ? LabelOrientation::LANDSCAPE : LabelOrientation::PORTRAIT);
        // Each side must be within half a millimetre. On failure, the message shows the measured
        // size.
        const QSizeF size = pageSizeMm(journal.fileBytes);
        QVERIFY2(qAbs(size.width() - pageMm.width()) < 0.5 && qAbs(size.height() - pageMm.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height())));
    }

    // Endless tape gets a page of its own length.
    void endlessTestLabel()
    {
        // Builds the document directly, without an environment. The label descriptor's last field
        // is zero, and the page still gets a height of 40 mm at a width of 62.
        const QByteArray pdf = labelTestDocument({14, QStringLiteral("62 mm endless"), 62, 0}, false, QStringLiteral("QL-820NWB"),
                                                 QStringLiteral("10.0.0.5"), QDateTime::currentDateTime());
        const QSizeF size = pageSizeMm(pdf);
        QVERIFY(qAbs(size.width() - 62) < 0.5);
        QVERIFY(qAbs(size.height() - 40) < 0.5);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestBrotherConfigPage)
#include "tst_brother_config_page.moc"
