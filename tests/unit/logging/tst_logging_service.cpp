/*
 * Tests LoggingService and the text helpers used on the way into logs and screens. The service
 * writes to a daily file in quorvel-checkin/logs under the documents folder, only after
 * initLogger, and appends on restart; deleteOutdatedLogs prunes only that folder. Loggable
 * objects, the platform sink and detached tasks all end in the same file behind a bracketed tag.
 * cleanAddress, logValue, bodyForLog, screenText and screenLine mask label keys, escape control
 * characters and bound lengths. Tests needing the registry's service call env.startLogging and
 * read the result back with logText.
 */
#include "di/locator.h"
#include "base/bounded_text.h"
#include "base/exceptions.h"
#include "entities/quorvel/guest/guest_info.h"
#include "platform/log_sink.h"
#include "services/local/logging_service.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <qcoro/qcorosignal.h>
#include <stdexcept>
#include "wait_task.h"

namespace {
// Converts local wall-clock time to microseconds since the epoch: milliseconds times 1000 plus us.
// For example, 05:06:07.089 with us 5 ends in 089005.
qint64 localUs(int y, int mo, int d, int h, int mi, int s, int ms, int us)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch() * 1000 + us;
}

// Returns empty when the file cannot be opened, so a missing log reads as empty text.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Creates missing parent folders, then a one-line file. Mere existence is all the cleanup and
// permission tests need.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x\n");
}

// Gives the log file name for the day daysAgo before today, in the logs-yyyy-MM-dd.txt naming.
QString dated(int daysAgo)
{
    return QStringLiteral("logs-") + QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".txt");
}
} // namespace

class TestLoggingService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineFormat_data()
    {
        QTest::addColumn<qint64>("timeUs");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("expected");
        // Whole milliseconds print only three fraction digits.
        QTest::newRow("whole milliseconds: no microseconds")
            << localUs(2026, 3, 4, 5, 6, 7, 89, 0) << false << QStringLiteral("[2026-03-04 05:06:07.089]: [INFO]: [Tag]: op(): x");
        // A nonzero microsecond part adds three more digits: 089 ms and 5 µs give .089005.
        QTest::newRow("microseconds written with three digits")
            << localUs(2026, 3, 4, 5, 6, 7, 89, 5) << false << QStringLiteral("[2026-03-04 05:06:07.089005]: [INFO]: [Tag]: op(): x");
        // 23:59:59.999999 at error level: the hour is on the 24-hour clock, and the level shows as
        // ERROR.
        QTest::newRow("afternoon hour, error level")
            << localUs(2026, 12, 31, 23, 59, 59, 999, 999) << true << QStringLiteral("[2026-12-31 23:59:59.999999]: [ERROR]: [Tag]: op(): x");
        QTest::newRow("midnight") << localUs(2027, 1, 1, 0, 0, 0, 0, 0) << false << QStringLiteral("[2027-01-01 00:00:00.000]: [INFO]: [Tag]: op(): x");
    }
    void lineFormat()
    {
        QFETCH(qint64, timeUs);
        QFETCH(bool, error);
        QFETCH(QString, expected);
        // LogEvent takes the level, the text after the time and level, and the time in
        // microseconds.
        const LogEvent event{error ? LogLevel::Error : LogLevel::Info, QStringLiteral("[Tag]: op(): x"), timeUs};
        QCOMPARE(CustomPrinter::formatLine(event), expected);
    }

    void writesTheDailyFileAndDropsLinesBeforeInit()
    {
        TestEnvironment env;
        LoggingService logging;
        // Logged before initLogger, so this line is dropped rather than held back for the file.
        logging.info(QStringLiteral("Early"), QStringLiteral("before(): dropped"));
        QVERIFY(waitTask(logging.initLogger()));
        logging.info(QStringLiteral("AuthService"), QStringLiteral("logOut()"));
        logging.error(QStringLiteral("AuthService"), QStringLiteral("refreshAuthToken(): Error: äöü"));

        const QString expectedPath = env.documentsDir() + QStringLiteral("/quorvel-checkin/logs/")
            + QStringLiteral("logs-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
        QCOMPARE(logging.logFilePath(), expectedPath);

        const QStringList lines = readAll(expectedPath).split(QLatin1Char('\n'));
        // Splitting after the last line feed leaves an empty fifth part. The first two lines are
        // initLogger's own, tagged LogginService as written.
        QCOMPARE(lines.size(), 5); // four lines and the final line feed
        QVERIFY(lines[0].endsWith(QStringLiteral("]: [INFO]: [LogginService]: initLogger(): initialized logger")));
        QVERIFY(lines[1].endsWith(QStringLiteral("]: [INFO]: [LogginService]: initLogger(): logging to file: ") + expectedPath));
        QVERIFY(lines[2].endsWith(QStringLiteral("]: [INFO]: [AuthService]: logOut()")));
        QVERIFY(lines[3].endsWith(QStringLiteral("]: [ERROR]: [AuthService]: refreshAuthToken(): Error: äöü")));
        // Each line begins with today's date in brackets, followed by the time.
        QVERIFY(lines[2].startsWith(QStringLiteral("[") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')));
        QVERIFY(!readAll(expectedPath).contains(QStringLiteral("dropped")));
    }

    void restartOnTheSameDayAppends()
    {
        TestEnvironment env;
        QString path;
        {
            LoggingService first;
            waitTask(first.initLogger());
            first.info(QStringLiteral("Run"), QStringLiteral("first()"));
            path = first.logFilePath();
        }
        LoggingService second;
        waitTask(second.initLogger());
        second.info(QStringLiteral("Run"), QStringLiteral("second()"));
        const QString text = readAll(path);
        QVERIFY(text.indexOf(QStringLiteral("first()")) >= 0);
        // The second run appends: the first run's line is still there and comes first.
        QVERIFY(text.indexOf(QStringLiteral("first()")) < text.indexOf(QStringLiteral("second()")));
    }

    void unwritableFolderKeepsLoggingToTheConsole()
    {
        TestEnvironment env;
        // A plain file where the folder should be: no directory can be made below it.
        const QString blocked = env.path() + QStringLiteral("/not-a-folder");
        touch(blocked);
        // blocked is passed here as the folder path.
        LoggingService logging(QString(), blocked);
        // initLogger reports failure, yet the logging calls go on without throwing and the service
        // still counts as initialized.
        QVERIFY(!waitTask(logging.initLogger()));
        logging.info(QStringLiteral("Tag"), QStringLiteral("still(): fine"));
        logging.error(QStringLiteral("Tag"), QStringLiteral("still(): fine"));
        QVERIFY(logging.isInitialized());
    }

    void cleanUp_data()
    {
        QTest::addColumn<QStringList>("extraFiles");
        QTest::addColumn<QStringList>("expectedDeleted");
        // Files 9 and 8 days old are deleted; files 7 days old and from today stay.
        QTest::newRow("older than a week deleted, the last eight days kept")
            << QStringList{} << QStringList{dated(9), dated(8)};
        // One log-named file whose date cannot be read stops the run before anything is deleted,
        // even the old files.
        QTest::newRow("an undatable log file stops the whole run")
            << QStringList{QStringLiteral("logs-yesterday.txt")} << QStringList{};
    }
    void cleanUp()
    {
        QFETCH(QStringList, extraFiles);
        QFETCH(QStringList, expectedDeleted);
        TestEnvironment env;
        LoggingService logging;
        // logDirectory is known before initLogger; touch creates the folder.
        const QString logs = logging.logDirectory();
        const QStringList dated = {::dated(9), ::dated(8), ::dated(7), ::dated(0)};
        for (const QString &name : dated + extraFiles)
            touch(logs + QLatin1Char('/') + name);
        // Never touched: outside the log folder, or below it (no recursion).
        const QStringList outside = {env.documentsDir() + QLatin1Char('/') + ::dated(30),
                                     env.documentsDir() + QStringLiteral("/quorvel-checkin/") + ::dated(30),
                                     logs + QStringLiteral("/archive/") + ::dated(30)};
        for (const QString &path : outside)
            touch(path);

        // Runs without initLogger.
        waitTask(logging.deleteOutdatedLogs());

        for (const QString &name : dated + extraFiles)
            QCOMPARE(QFile::exists(logs + QLatin1Char('/') + name), !expectedDeleted.contains(name));
        for (const QString &path : outside)
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    void cleanUpWithoutLogFolderDoesNothing()
    {
        TestEnvironment env;
        LoggingService logging;
        waitTask(logging.deleteOutdatedLogs());
        // With no log folder the cleanup creates none.
        QVERIFY(!QDir(logging.logDirectory()).exists());
    }

    void loggableTagsLinesWithItsClassName()
    {
        struct Worker : private Loggable
        {
            // A Loggable passes its class name as the tag; log writes INFO lines and logError
            // writes ERROR lines.
            Worker()
                : Loggable(QStringLiteral("Worker"))
            {
            }
            void run() const
            {
                log(QStringLiteral("run()"));
                logError(QStringLiteral("run(): Error: broken"));
            }
        };
        TestEnvironment env;
        env.startLogging();
        Worker().run();
        const QString text = readAll(getIt<LoggingService>().logFilePath());
        QVERIFY(text.contains(QStringLiteral("]: [INFO]: [Worker]: run()\n")));
        QVERIFY(text.contains(QStringLiteral("]: [ERROR]: [Worker]: run(): Error: broken\n")));
    }

    // The log holds guests' names and answers: the folder and the file are the user's alone, also
    // when an earlier version left them open to others.
    void logFileAndFolderAreTheUsersOnly_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("made now") << false;
        QTest::newRow("left readable by an earlier run") << true;
    }
    void logFileAndFolderAreTheUsersOnly()
    {
        QFETCH(bool, openedBefore);
        TestEnvironment env;
        LoggingService logging;
        const QString folder = logging.logDirectory();
        const QString file = folder + QLatin1Char('/') + dated(0);
        // Simulates an earlier run: the folder readable and searchable by others, the file
        // readable by others.
        if (openedBefore) {
            touch(file);
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        }
        // initLogger must strip group and other rights from both, while the owner can still write
        // the file.
        QVERIFY(waitTask(logging.initLogger()));
        QCOMPARE(logging.logFilePath(), file);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
        QVERIFY(QFileInfo(file).permissions() & QFileDevice::WriteOwner);
    }

    // A public label address prints a name tag without sign-in: no line keeps its key, whoever
    // writes it and in whatever form the address appears.
    void labelKeysAreMasked_data()
    {
        // (No raw strings here: moc's reader of this file stumbles over them.)
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // The key after proxy/api/public/labels/, such as Ab-9_x, becomes ***. In the next row, a
        // following query string stays.
        QTest::newRow("address") << QStringLiteral("printNameBadge(): printing path: https://g.example/proxy/api/public/labels/Ab-9_x")
                                 << QStringLiteral("printNameBadge(): printing path: https://g.example/proxy/api/public/labels/***");
        QTest::newRow("with a query") << QStringLiteral("Req: https://g.example/proxy/api/public/labels/k1?type=main")
                                      << QStringLiteral("Req: https://g.example/proxy/api/public/labels/***?type=main");
        QTest::newRow("in an answer") << QStringLiteral("Response: 200 {\"labelAsset\":{\"defaultImagePath\":\"proxy/api/public/labels/k1\"}}")
                                      << QStringLiteral("Response: 200 {\"labelAsset\":{\"defaultImagePath\":\"proxy/api/public/labels/***\"}}");
        // JSON-escaped slashes are recognised too.
        QTest::newRow("escaped slashes") << QStringLiteral("{\"p\":\"proxy\\/api\\/public\\/labels\\/k1\"}")
                                         << QStringLiteral("{\"p\":\"proxy\\/api\\/public\\/labels\\/***\"}");
        QTest::newRow("two in a line") << QStringLiteral("a proxy/api/public/labels/k1, b proxy/api/public/labels/k2")
                                       << QStringLiteral("a proxy/api/public/labels/***, b proxy/api/public/labels/***");
        // A signed-in labels address without public/ is left as it is.
        QTest::newRow("signed-in address kept") << QStringLiteral("url: https://g.example/proxy/api/labels/visitorLabel/v-1")
                                                << QStringLiteral("url: https://g.example/proxy/api/labels/visitorLabel/v-1");
    }
    void labelKeysAreMasked()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // cleanAddress is checked directly, then through a Loggable and through sinkLog; both
        // paths must apply it.
        QCOMPARE(cleanAddress(line), expected);

        // The same through both ways into the file: a service's line and a platform facility's.
        struct Page : private Loggable
        {
            Page()
                : Loggable(QStringLiteral("Page"))
            {
            }
            void say(const QString &text) const { log(text); }
        };
        TestEnvironment env;
        env.startLogging();
        Page().say(line);
        sinkLog(LogLevel::Info, QStringLiteral("Driver"), line);
        const QString text = logText();
        QVERIFY(text.contains(QStringLiteral("[Page]: ") + expected + QLatin1Char('\n')));
        QVERIFY(text.contains(QStringLiteral("[Driver]: ") + expected + QLatin1Char('\n')));
    }

    void bodiesAreLoggedShort_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // Up to maxLoggedBodyBytes a body is logged whole. Beyond that, only loggedHeadBytes and
        // the full size appear: 5 << 20 is 5242880 bytes.
        QTest::newRow("small answer whole") << QByteArray(R"({"a":1})") << QStringLiteral(R"({"a":1})");
        QTest::newRow("at the limit whole") << QByteArray(maxLoggedBodyBytes, 'x') << QString(maxLoggedBodyBytes, QLatin1Char('x'));
        QTest::newRow("megabytes: head and size") << QByteArray(5 << 20, 'x')
                                                 << QString(loggedHeadBytes, QLatin1Char('x')) + QStringLiteral("… (5242880 bytes)");
        // "ü" is two bytes; the cut falls between them and moves before the character.
        QTest::newRow("head ends before a broken character")
            << QByteArray(loggedHeadBytes - 1, 'x') + QByteArray("\xc3\xbc").repeated(maxLoggedBodyBytes)
            << QString(loggedHeadBytes - 1, QLatin1Char('x')) + QStringLiteral("… (%1 bytes)").arg(loggedHeadBytes - 1 + 2 * maxLoggedBodyBytes);
        // The PDF body is not shown, only its size: "%PDF-1.4 ..." is 12 bytes.
        QTest::newRow("PDF as its size") << QByteArray("%PDF-1.4 ...") << QStringLiteral("PDF document, 12 bytes");
        // Line breaks come out as the two-character escapes \n and \r, so the body stays on one
        // log line.
        QTest::newRow("line breaks visible") << QByteArray("{\n  \"a\": 1\r\n}") << QStringLiteral("{\\n  \"a\": 1\\r\\n}");
        QTest::newRow("megabytes of line breaks: the head stays short")
            << QByteArray(5 << 20, '\x01') << QString(loggedHeadBytes / 6, QLatin1Char('#')).replace(QLatin1Char('#'), QStringLiteral("\\u0001"))
                   + QStringLiteral("… (5242880 bytes)");
    }
    void bodiesAreLoggedShort()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(bodyForLog(body), expected);
    }

    // Every value from outside passes logValue on its way into a log line: cut with a note of how
    // much was left out, control characters escaped so they cannot start a line, surrogate pairs
    // whole. Limit 8 where the row does not say otherwise.
    void valuesAreBoundedForTheLog_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("short") << QStringLiteral("abc") << 8 << QStringLiteral("abc");
        QTest::newRow("empty") << QString() << 8 << QString();
        QTest::newRow("exactly at the limit") << QStringLiteral("abcdefgh") << 8 << QStringLiteral("abcdefgh");
        // One over: the first 8 characters are kept, and the note counts the 1 character cut.
        QTest::newRow("one over") << QStringLiteral("abcdefghi") << 8 << QStringLiteral("abcdefgh… (1 characters cut)");
        // 1 << 20 is 1048576 characters; the note counts all those beyond maxLoggedValueChars.
        QTest::newRow("a megabyte, default limit") << QString(1 << 20, QLatin1Char('x')) << int(maxLoggedValueChars)
                                                   << QString(maxLoggedValueChars, QLatin1Char('x'))
                                                          + QStringLiteral("… (%1 characters cut)").arg((1 << 20) - maxLoggedValueChars);
        QTest::newRow("line breaks and tab") << QStringLiteral("a\nb\r\tc") << 16 << QStringLiteral("a\\nb\\r\\tc");
        QTest::newRow("escape, delete, C1 control") << QStringLiteral("a\x1b[2Jb\x7f\u0085") << 32 << QStringLiteral("a\\u001b[2Jb\\u007f\\u0085");
        QTest::newRow("a forged log line") << QStringLiteral("Lena\n[2026-01-01 00:00:00.000]: [ERROR]: x") << 64
                                           << QStringLiteral("Lena\\n[2026-01-01 00:00:00.000]: [ERROR]: x");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029") << 16 << QStringLiteral("a\\u2028b\\u2029");
        // With limit 8, abcdefg leaves room for one character, but \n escapes to two. So the line
        // feed is cut whole and counted as 1.
        QTest::newRow("an escape is not split at the limit") << QStringLiteral("abcdefg\n") << 8 << QStringLiteral("abcdefg… (1 characters cut)");
        // The emoji is two UTF-16 units. Seven plus two exceeds 8, so both go and the note counts
        // 2.
        QTest::newRow("a surrogate pair at the limit is left out whole")
            << QStringLiteral("abcdefg") + smile << 8 << QStringLiteral("abcdefg… (2 characters cut)");
        // Six plus two is exactly 8, so the pair is kept.
        QTest::newRow("a surrogate pair that fits is kept") << QStringLiteral("abcdef") + smile << 8 << QStringLiteral("abcdef") + smile;
        QTest::newRow("non-ASCII letters stay") << QStringLiteral("Jürgen Øster") << 16 << QStringLiteral("Jürgen Øster");
    }
    void valuesAreBoundedForTheLog()
    {
        QFETCH(QString, value);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(logValue(value, limit), expected);
    }

    // What the screens show of an outside text: whole up to the limit of characters and lines,
    // else its start and "…", never half a surrogate pair.
    void textsAreCutForTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("short") << QStringLiteral("Lena") << 8 << QStringLiteral("Lena");
        QTest::newRow("exactly at the limit") << QStringLiteral("abcdefgh") << 8 << QStringLiteral("abcdefgh");
        // On screen, a cut just adds "…", with no count.
        QTest::newRow("long") << QStringLiteral("abcdefghi") << 8 << QStringLiteral("abcdefgh…");
        QTest::newRow("200,000 characters, default limit") << QString(200000, QLatin1Char('x')) << int(maxShownChars)
                                                           << QString(maxShownChars, QLatin1Char('x')) + QStringLiteral("…");
        // The pair would take places 8 and 9 under limit 8, so it goes along with everything after
        // it.
        QTest::newRow("a surrogate pair at the limit") << QStringLiteral("abcdefg") + smile + QStringLiteral("z") << 8 << QStringLiteral("abcdefg…");
        QTest::newRow("four lines whole") << QStringLiteral("a\nb\nc\nd") << 16 << QStringLiteral("a\nb\nc\nd");
        // At most four lines are shown: the fifth and its break are left out, and "…" follows d.
        QTest::newRow("a fifth line left out") << QStringLiteral("a\nb\nc\nd\ne") << 16 << QStringLiteral("a\nb\nc\nd…");
        // abcdef plus the pair fills 8 exactly; only z is cut.
        QTest::newRow("a surrogate pair just inside") << QStringLiteral("abcdef") + smile + QStringLiteral("z") << 8
                                                      << QStringLiteral("abcdef") + smile + QStringLiteral("…");
    }
    void textsAreCutForTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(screenText(text, limit), expected);
    }

    // A one-line place shows the start of the text on its line, whatever breaks it holds.
    void linesAreCutForTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << QStringLiteral("Lena Vogt") << QStringLiteral("Lena Vogt");
        // \n, \t and U+2028 each turn into one blank, so the tab followed by the separator gives
        // two.
        QTest::newRow("line breaks and tab as blanks") << QStringLiteral("Lena\nVogt\t\u2028x") << QStringLiteral("Lena Vogt  x");
        // Limit 16: the breaks become blanks, "a b c d e fghijk" is 16 characters, and "…"
        // follows.
        QTest::newRow("long") << QStringLiteral("a\nb\nc\nd\ne\nfghijklmnop") << QStringLiteral("a b c d e fghijk…");
    }
    void linesAreCutForTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(screenLine(text, 16), expected);
    }

    // The record's log text keeps its lines, each value bounded; a line that is still too long
    // is cut in the logging service itself, whoever wrote it.
    void recordTextsAndLinesAreBounded()
    {
        TestEnvironment env;
        env.startLogging();
        GuestInfo guest;
        guest.visitorId = QStringLiteral("v-1");
        guest.firstName = QString(1 << 20, QLatin1Char('n'));
        guest.email = QStringLiteral("a\nforged: line");
        guest.internalNote = QString(1 << 20, QLatin1Char('o'));
        const QString formatted = guest.toFormattedString();
        // Seven line breaks remain from the record's own lines. The megabyte first name and note
        // are bounded and the email's break is escaped, keeping the whole text under 1024
        // characters.
        QCOMPARE(formatted.count(QLatin1Char('\n')), 7);
        QVERIFY2(formatted.size() < 1024, qPrintable(formatted));
        QVERIFY(formatted.contains(QStringLiteral("\nemail: a\\nforged: line\n")));
        QVERIFY(formatted.contains(QStringLiteral("\nnote: ") + QString(maxLoggedValueChars, QLatin1Char('o')) + QStringLiteral("… (")));

        // The file's growth across two megabyte lines, one from the service and one from the sink,
        // must stay under two bounded lines plus room for the prefixes.
        const qint64 before = QFileInfo(getIt<LoggingService>().logFilePath()).size();
        getIt<LoggingService>().info(QStringLiteral("Tag"), QStringLiteral("op(): ") + QString(1 << 20, QLatin1Char('z')));
        sinkLog(LogLevel::Info, QStringLiteral("Driver"), QString(1 << 20, QLatin1Char('y')));
        const qint64 written = QFileInfo(getIt<LoggingService>().logFilePath()).size() - before;
        QVERIFY2(written < 2 * (maxLogLineChars + 200), qPrintable(QString::number(written)));
        QVERIFY(logText().contains(QStringLiteral("characters cut)\n")));
    }

    // Platform code logs through the sink: into the log once logging is set up, and never into a
    // logging service that is gone.
    void platformLinesReachTheLog()
    {
        {
            TestEnvironment env;
            env.startLogging();
            // sinkLog and PlatformLog both reach the registry's service while it exists.
            sinkLog(LogLevel::Info, QStringLiteral("Driver"), QStringLiteral("scan(): nothing found"));
            PlatformLog(QStringLiteral("Lock")).error(QStringLiteral("enable(): Error: no bus"));
            const QString text = logText();
            QVERIFY(text.contains(QStringLiteral("]: [INFO]: [Driver]: scan(): nothing found\n")));
            QVERIFY(text.contains(QStringLiteral("]: [ERROR]: [Lock]: enable(): Error: no bus\n")));
        }
        // The registry's logging service is destroyed with the environment; lines go to stderr now.
        sinkLog(LogLevel::Error, QStringLiteral("Driver"), QStringLiteral("after(): still safe"));
    }

    // A task nobody awaits: a failure is logged with the starter's tag and operation, after the
    // starter is gone too, and a task that ends well logs nothing.
    void detachedTaskLogsItsFailure()
    {
        struct Starter : private Loggable
        {
            Starter()
                : Loggable(QStringLiteral("Starter"))
            {
            }
            void start(QCoro::Task<void> task) const { startDetached(QStringLiteral("work"), std::move(task)); }
        };
        TestEnvironment env;
        env.startLogging();
        // gate delays the failure by 10 ms, so it surfaces only after starter has gone out of
        // scope.
        QTimer gate;
        gate.setSingleShot(true);
        auto failing = [](QTimer *timer) -> QCoro::Task<void> {
            timer->start(10);
            co_await qCoro(timer, &QTimer::timeout);
            throw StationException(QStringLiteral("Server nicht erreichbar"));
        };
        // A task that completes writes no line, so work() appears only in the failing task's two
        // lines.
        auto fine = []() -> QCoro::Task<void> { co_return; };
        {
            Starter starter;
            starter.start(failing(&gate));
            starter.start(fine());
        }
        // The free startDetached takes the tag, the operation, the task and the message for its
        // error line.
        startDetached(QStringLiteral("Main"), QStringLiteral("boot"), []() -> QCoro::Task<void> {
            throw std::runtime_error("no window");
            co_return;
        }(), QStringLiteral("start-up failed"));
        // QTRY_VERIFY keeps the event loop running until the delayed failure has been logged.
        QTRY_VERIFY(logText().contains(QStringLiteral("[Starter]: work(): Ex: ")));

        const QString text = logText();
        // The member form logs "not finished" as its message, then the exception. A
        // StationException shows as "Exception: " plus its text; a std::runtime_error shows as its
        // what() text alone.
        QVERIFY(text.contains(QStringLiteral("]: [ERROR]: [Starter]: work(): Error: not finished\n")));
        QVERIFY(text.contains(QStringLiteral("]: [ERROR]: [Starter]: work(): Ex: Exception: Server nicht erreichbar\n")));
        QCOMPARE(text.count(QStringLiteral("work()")), 2);
        QVERIFY(text.contains(QStringLiteral("]: [ERROR]: [Main]: boot(): Error: start-up failed\n")));
        QVERIFY(text.contains(QStringLiteral("]: [ERROR]: [Main]: boot(): Ex: no window\n")));
    }
};

QTEST_GUILESS_MAIN(TestLoggingService)
#include "tst_logging_service.moc"
