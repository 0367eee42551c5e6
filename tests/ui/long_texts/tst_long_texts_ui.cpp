/*
 * Drives the check-in page against a fake server that answers with oversized or hostile texts, and
 * checks four things for each scan. The log grows by only a few kilobytes, and the panel labels
 * show cut texts. The check-in request carries the lookup's id in full, and a normal scan
 * afterwards still succeeds. Each data row gives the HTTP status and body for the lookup and for
 * the check-in, along with the overlay kind and the labels that must be cut. The test registers
 * the settings and both answers before it builds the screen and submits the scan, so the page sees
 * them on its first request.
 */
#include "base/bounded_text.h"
#include "checkin_station.h"
#include "pages/check_in_page.h"
#include "qml_window.h"
#include "services/local/logging_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/theme_model.h"

#include <QFileInfo>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QTest>

// Links the statically built QML plugin, so the module imported by the window's QML source can be
// resolved.
Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// 1 << 20 is 1,048,576, the length of the largest texts below.
constexpr qsizetype megabyte = 1 << 20;

// A text of `size` characters with line breaks and a character outside the basic plane in it, as
// a broken or hostile server might send it.
std::string endless(const char *word, qsizetype size)
{
    // The seed is the word followed by a line break and a line that looks like a log entry. If a
    // value reached the log unescaped, a line would start with that prefix, and the test searches
    // for exactly that.
    std::string text = std::string(word) + "\n[ERROR]: forged line \xF0\x9F\x8E\x89 ";
    // Each pass doubles the text, so a seed of a few dozen bytes passes a megabyte after about
    // sixteen passes instead of growing byte by byte.
    while (qsizetype(text.size()) < size)
        text += text;
    // The size is counted in bytes of the std::string, and the cut falls wherever that count ends.
    text.resize(std::size_t(size));
    return text;
}

// A party whose every text is endless: the names, the notes, the seat, the ticket, the escorts
// and the id the check-in sends back.
QByteArray endlessParty()
{
    // Starts from the ordinary party fixture and overwrites its text fields, so every other field
    // stays valid for the page.
    Json guest = decodeJsonBody(partyJson(false, {false, false}));
    // A full megabyte. The test later compares the id sent with the check-in against this value,
    // so it must travel uncut.
    guest["checkinId"] = endless("ci", megabyte);
    guest["firstName"] = endless("Lena", megabyte);
    guest["lastName"] = endless("Vogt", 200000);
    guest["email"] = endless("lena", 100000);
    guest["company"] = endless("Acme", 100000);
    guest["position"] = endless("Director", 100000);
    guest["internalNote"] = endless("Wheelchair", 200000);
    guest["eventInternalNote"] = endless("Gala", 200000);
    // Replaces the ticket as a whole. Its chair total and info text feed the seatTotal and
    // seatInfoText labels checked in the "checked in" row.
    guest["ticket"] = Json::object({{"id", "t-1"}, {"displayName", endless("Gala", 100000)},
                                    {"chair", Json::object({{"total", endless("Table", 100000)}, {"infoText", endless("Ballroom", 100000)}})}});
    guest["escortPersons"][0]["firstName"] = endless("Tom", 200000);
    guest["escortPersons"][1]["lastName"] = endless("Vogt", 200000);
    return QByteArray::fromStdString(guest.dump());
}

// A party of 3,000 escorts, each short and ordinary: the log must not grow with the party.
QByteArray largeParty()
{
    Json guest = decodeJsonBody(partyJson(false, {false, false}));
    Json escorts = Json::array();
    // Every even number is checked in, so 1,500 of the 3,000 escorts are.
    for (int i = 0; i < 3000; ++i)
        escorts.push_back(Json::object({{"number", i}, {"firstName", "Escort"}, {"lastName", std::to_string(i)},
                                        {"checkedIn", i % 2 == 0}, {"checkedOut", false}}));
    guest["escortPersons"] = escorts;
    // 3,001 is the 3,000 escorts plus the guest.
    guest["visitorCount"] = 3001;
    return QByteArray::fromStdString(guest.dump());
}

// Body for the refused check-in (409): every error field is endless, and only the "message" label
// is expected to be cut.
QByteArray endlessError()
{
    Json answer = Json::object();
    answer["error"] = endless("Conflict", megabyte);
    answer["errorType"] = endless("CHECKIN", 100000);
    answer["errorMessage"] = endless("CHECKIN.ALREADY_DONE", megabyte);
    return QByteArray::fromStdString(answer.dump());
}

// Body for the refused lookup (404). Here no check-in request is sent at all.
QByteArray endlessRefusal()
{
    Json answer = Json::object();
    answer["errorNumber"] = endless("NOT_FOUND", megabyte);
    return QByteArray::fromStdString(answer.dump());
}

// The check-in page filling a 1024 × 800 window on the theme's background colour.
struct CheckInScreen : QmlWindow
{
    CheckInScreen()
        : QmlWindow("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                    "ApplicationWindow { width: 1024; height: 800; visible: true; color: Theme.palette.background\n"
                    "  CheckInPage { anchors.fill: parent } }",
                    QStringLiteral("long-texts-test.qml"))
    {
    }
    // Null if the page created no CheckInPageState; the test checks for that before using it.
    CheckInPageState *page() const { return window->findChild<CheckInPageState *>(); }
    QString text(const char *name) const
    {
        QQuickItem *item = findDeep(name);
        // A missing item yields a placeholder instead of an empty string. The placeholder does not
        // end in an ellipsis, so isCut fails with the item's name in the message.
        return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    }
};

qint64 logSize()
{
    // The size of the log file on disk; the difference around a scan is what that scan wrote.
    return QFileInfo(getIt<LoggingService>().logFilePath()).size();
}

// A text cut for the screen: the start of what the server sent and the ellipsis.
bool isCut(const QString &shown)
{
    // Accepts at most maxShownChars kept characters plus the one ellipsis character. The lower
    // bound of 20 keeps an empty or nearly empty label from passing.
    return shown.endsWith(QStringLiteral("…")) && shown.size() <= maxShownChars + 1 && shown.size() > 20;
}
} // namespace

class TestLongTextsUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Whatever the server sends, a scan writes a few KB to the log and the panel shows cut texts;
    // what goes back to the server is whole, and the next scan works.
    void endlessTextsAtTheDoor_data()
    {
        QTest::addColumn<int>("lookupStatus");
        QTest::addColumn<QByteArray>("lookup");
        QTest::addColumn<int>("checkInStatus");
        QTest::addColumn<QByteArray>("checkIn");
        QTest::addColumn<int>("overlay");
        QTest::addColumn<QStringList>("cutTexts");
        // Overlay kinds are carried as int in the data table and compared as int(page->overlay()).
        const int success = int(ScannerOverlay::Kind::Success);
        const int failure = int(ScannerOverlay::Kind::Failure);
        QTest::newRow("checked in") << 200 << endlessParty() << 200 << QByteArray("{}") << success
                                    << QStringList{"guestName", "subtitle", "internalNote", "eventNote", "seatTotal", "seatInfoText"};
        QTest::newRow("check-in refused") << 200 << endlessParty() << 409 << endlessError() << failure << QStringList{"message"};
        QTest::newRow("lookup refused") << 404 << endlessRefusal() << 200 << QByteArray("{}") << failure << QStringList{"message"};
        // No label is expected to be cut here; the row checks only the log bound and the request
        // echo.
        QTest::newRow("a party of 3000") << 200 << largeParty() << 200 << QByteArray("{}") << success << QStringList{};
    }
    void endlessTextsAtTheDoor()
    {
        QFETCH(int, lookupStatus);
        QFETCH(QByteArray, lookup);
        QFETCH(int, checkInStatus);
        QFETCH(QByteArray, checkIn);
        QFETCH(int, overlay);
        QFETCH(QStringList, cutTexts);
        // Declared before the screen, so the screen is destroyed first and the station's fake
        // server outlives the page.
        CheckinStation station;
        // Logging is started only once per process; later rows find it already initialized.
        if (!getIt<LoggingService>().isInitialized())
            station.env.startLogging();
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkIn;
        settings.escortCheckinMode = EscortCheckinMode::all;
        // Waits until the settings are stored, so the scan runs in check-in mode for all escorts.
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        getIt<ThemeModel>().setThemeMode(QStringLiteral("light"));
        station.answer(lookupTarget, lookupStatus, lookup);
        // The check-in answer is keyed to visitor v-1; a request for any other visitor would find
        // no answer.
        station.answer(checkInOutTarget(QStringLiteral("v-1")), checkInStatus, checkIn);
        CheckInScreen screen;
        QVERIFY(screen.window);
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        CheckInPageState *page = screen.page();
        QVERIFY(page);

        // Baseline taken just before the scan, so screen setup is not counted.
        const qint64 before = logSize();
        waitTask(page->onScanSubmitted(QStringLiteral("QV-LONG")));
        QTRY_COMPARE(int(page->overlay()), overlay);
        // Gives writes that follow the overlay change time to reach the file before the size is
        // read again.
        QTest::qWait(300);
        const qint64 written = logSize() - before;
        // The bound is 8,192 bytes, against inputs of up to a megabyte per field.
        QVERIFY2(written < 8 * 1024, qPrintable(QStringLiteral("the scan wrote %1 bytes to the log").arg(written)));
        // No value from the server opens a line of its own.
        QVERIFY(!logText().contains(QStringLiteral("\n[ERROR]: forged line")));

        for (const QString &name : cutTexts) {
            const QString shown = screen.text(name.toLatin1().constData());
            QVERIFY2(isCut(shown), qPrintable(name + QStringLiteral(": ") + shown.left(80)));
        }
        // The file name comes from the data tag with spaces turned into hyphens, e.g.
        // "long-texts-check-in-refused".
        screen.save(QStringLiteral("long-texts-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));

        // The check-in sends back the whole id of the lookup's answer.
        if (lookupStatus == 200) {
            const QList<RecordedRequest> requests = station.server.requests();
            // Exactly two requests: the lookup and then the check-in. So last() is the check-in
            // body.
            QCOMPARE(requests.size(), 2);
            const Json sent = decodeJsonBody(requests.last().body);
            const Json answered = decodeJsonBody(lookup);
            // Compares the whole megabyte id, not a prefix.
            QVERIFY(sent["checkinId"] == answered["checkinId"]);
        }

        // The next scan works as ever.
        page->reset();
        // Clears the recorded requests and registers plain answers, so the follow-up scan runs on
        // ordinary data.
        station.server.clear();
        station.answer(lookupTarget, 200, partyJson(false, {}));
        station.answer(checkInOutTarget(QStringLiteral("v-1")), 200, QByteArray("{}"));
        waitTask(page->onScanSubmitted(QStringLiteral("QV-NEXT")));
        QTRY_COMPARE(page->overlay(), ScannerOverlay::Kind::Success);
        // The plain fixture name shows in full, so no cut state from the previous scan survives.
        QCOMPARE(screen.text("guestName"), QStringLiteral("Lena"));
    }
};

QTEST_MAIN(TestLongTextsUi)
#include "tst_long_texts_ui.moc"
