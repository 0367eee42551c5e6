// A day at the door in one run: thousands of scans in a row on the real check-in page, with the
// real HTTPS client against the reference server (a child process), typed into the focused
// scanner field as a hand-held scanner types them. Measures whether the station stays flat:
// resident memory, heap in use, live QObjects, open descriptors and sockets, the log's growth
// per scan, and the scan latency at the start and at the end. Each check-in prints its name tag
// on its own, as at a door with auto print: to a label printer on the loopback network (its raw
// port and SNMP agent in this process), to a queue of a private CUPS daemon, or nowhere. A
// watchdog timer on the user-interface thread, due every 5 ms, measures how long that thread
// stalls: a stall is what makes the scanner field drop a burst of keys.
//
//   bench_scan_soak [SCANS] [label|cups|none]
//       (10000 scans and the label printer by default; QT_QPA_PLATFORM=offscreen when unset)
//
// Prints its progress, one markdown table and a verdict line on standard output (the station's own
// console log goes to the file QUORVEL_SOAK_CONSOLE names, or nowhere); exits 1 when a limit fails,
// 2 when the run could not be made.
#include "bench_support.h"
#include "di/locator.h"
#include "fake_print_system.h"
#include "modules/scanner/scanner_overlay.h"
#include "pages/check_in_page.h"
#include "platform/cups_print_system.h"
#include "platform/multimedia_audio_player.h"
#include "platform/network_http_client.h"
#include "private_cups.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/hardware/silent_printer_choice.h"
#include "services/local/domain_service.h"
#include "services/local/logging_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/auth_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "states/router_model.h"
#include "test_environment.h"
#include "theme/app_theme.h"
#include "wait_task.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

// Qt's hooks for tools that follow objects (the table GammaRay uses): every QObject's constructor
// and destructor call the functions stored at these two places.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {
constexpr int hookAddObject = 3;
constexpr int hookRemoveObject = 4;
std::atomic<qint64> liveObjects{0};
void objectAdded(QObject *)
{
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}
void objectRemoved(QObject *)
{
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

// The benchmark's own lines; the station's console log (as long as its log file) goes elsewhere.
FILE *report = stdout;

// Keeps standard output for the report and sends what the station prints to its console (the
// same lines as its log file) to QUORVEL_SOAK_CONSOLE, or nowhere.
void separateConsole()
{
    const int kept = ::dup(STDOUT_FILENO);
    if (kept < 0)
        return;
    report = ::fdopen(kept, "w");
    const QByteArray console = qEnvironmentVariableIsEmpty("QUORVEL_SOAK_CONSOLE") ? QByteArray("/dev/null") : qgetenv("QUORVEL_SOAK_CONSOLE");
    if (!std::freopen(console.constData(), "w", stdout))
        std::fprintf(stderr, "soak: cannot write the console log to %s\n", console.constData());
}

const QString eventId = QStringLiteral("ev-fachkongress");
// The large event's size for this run: a pool of guests to check in and out, and fresh guests
// with declarations to sign.
constexpr int eventGuests = 1200;
constexpr int poolGuests = 500;
constexpr int firstAgreementGuest = 601;
// The station's silence limit for this run only: a frozen server is given up on after this long
// (the station's own default is 30 s, far too long for a hundred hangs).
constexpr std::chrono::milliseconds benchTimeout{1500};
constexpr int answerWaitMs = 20000;
constexpr double rssLimitMb = 2.0;
// The user-interface thread may stall this long at most: a hand-held scanner types a code in
// well under 100 ms, and a longer stall cuts its burst.
constexpr double stallLimitMs = 50.0;

enum class AutoPrint { label, cups, none };

const char *autoPrintName(AutoPrint where)
{
    switch (where) {
    case AutoPrint::label: return "label printer on loopback";
    case AutoPrint::cups: return "CUPS queue (private daemon)";
    case AutoPrint::none: return "no printing";
    }
    return "?";
}

// How late a timer due every 5 ms on the user-interface thread comes: whatever holds that thread
// (rendering, a blocking call, a long binding update) shows as lateness. Kept in a histogram of
// 0.1 ms steps up to 2 s, so a day's run costs no memory, and the longest stalls with what the
// run was doing when they came.
class StallWatchdog
{
public:
    static constexpr int intervalMs = 5;

    StallWatchdog()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(intervalMs);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { tick(); });
    }
    void start()
    {
        _clock.start();
        _last = 0;
        _timer.start();
    }
    void stop() { _timer.stop(); }
    // What the run is doing, named beside the longest stalls.
    void setContext(const char *context) { _context = context; }

    qint64 ticks() const { return _ticks; }
    double maxMs() const { return _longest.empty() ? 0 : _longest.front().ms; }
    qint64 over(double ms) const
    {
        qint64 count = 0;
        for (size_t i = size_t(ms * 10) + 1; i < _buckets.size(); ++i)
            count += _buckets[i];
        return count;
    }
    double percentileMs(double share) const
    {
        const qint64 wanted = qint64(share * double(_ticks));
        qint64 seen = 0;
        for (size_t i = 0; i < _buckets.size(); ++i) {
            seen += _buckets[i];
            if (seen > wanted)
                return double(i) / 10.0;
        }
        return maxMs();
    }
    QString longest() const
    {
        QStringList parts;
        for (const Stall &stall : _longest)
            parts << QStringLiteral("%1 ms (%2)").arg(stall.ms, 0, 'f', 1).arg(QString::fromLatin1(stall.context));
        return parts.join(QStringLiteral(", "));
    }

private:
    struct Stall
    {
        double ms;
        const char *context;
    };
    void tick()
    {
        const qint64 now = _clock.nsecsElapsed();
        const double late = std::max(0.0, double(now - _last) / 1e6 - intervalMs);
        _last = now;
        ++_ticks;
        ++_buckets[std::min(_buckets.size() - 1, size_t(late * 10))];
        if (_longest.size() < 5 || late > _longest.back().ms) {
            _longest.push_back({late, _context});
            std::sort(_longest.begin(), _longest.end(), [](const Stall &a, const Stall &b) { return a.ms > b.ms; });
            if (_longest.size() > 5)
                _longest.pop_back();
        }
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _ticks = 0;
    std::vector<qint64> _buckets = std::vector<qint64>(20001, 0);
    std::vector<Stall> _longest;
    const char *_context = "start";
};

QString guestCode(int number)
{
    return QStringLiteral("QV-K-%1").arg(number, 5, 10, QLatin1Char('0'));
}

// The sample's large event gives every 13th guest, starting at the 5th, the status DECLINED.
bool declined(int number)
{
    return number % 13 == 5;
}

// The guests who get declarations to sign: fresh ones after the pool, none of them declined.
std::vector<int> agreementGuestNumbers(int count)
{
    std::vector<int> numbers;
    for (int number = firstAgreementGuest; number <= eventGuests && int(numbers.size()) < count; ++number)
        if (!declined(number))
            numbers.push_back(number);
    return numbers;
}

// --- What the process holds -------------------------------------------------------------------

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

struct Descriptors
{
    int all = 0;
    int sockets = 0;
};

Descriptors openDescriptors()
{
    Descriptors count;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(name)).symLinkTarget();
        ++count.all;
        if (target.contains(QStringLiteral("socket:")))
            ++count.sockets;
    }
    return count;
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    const QDir dir(path);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// --- The mix ------------------------------------------------------------------------------------

enum class Kind { toggle, duplicate, unknownCode, wrongEvent, declinedGuest, valueCard, clientCard, agreementSigned, agreementRefused, hang };

// One hundred scans, repeated: mostly guests coming and going, a duplicate now and then right
// after a success, codes that fail and need the reset button, value and client cards, guests
// with declarations (most sign, one in three refuses the required one), and one request that
// hangs until the station gives up. The same order every hundred, so the first hundred and the
// last hundred scans are alike and their latencies compare.
std::vector<Kind> makeRound()
{
    std::vector<Kind> round;
    for (int slot = 0; slot < 100; ++slot) {
        Kind kind = Kind::toggle;
        switch (slot % 25) {
        case 3: kind = Kind::duplicate; break;
        case 6: kind = Kind::unknownCode; break;
        case 9: kind = (slot / 25) % 2 ? Kind::valueCard : Kind::clientCard; break;
        case 12: kind = Kind::wrongEvent; break;
        case 15: kind = Kind::duplicate; break;
        case 18: kind = (slot / 25) % 2 ? Kind::clientCard : Kind::valueCard; break;
        case 21: kind = slot == 96 ? Kind::agreementRefused : Kind::agreementSigned; break;
        case 23: kind = slot == 48 ? Kind::declinedGuest : (slot == 98 ? Kind::hang : Kind::toggle); break;
        default: break;
        }
        round.push_back(kind);
    }
    // Duplicates follow a success: the slot before each is a plain check-in or check-out.
    return round;
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::toggle: return "check-in or check-out";
    case Kind::duplicate: return "same code again";
    case Kind::unknownCode: return "unknown code";
    case Kind::wrongEvent: return "guest of another event";
    case Kind::declinedGuest: return "declined guest";
    case Kind::valueCard: return "value card";
    case Kind::clientCard: return "client card";
    case Kind::agreementSigned: return "declarations signed";
    case Kind::agreementRefused: return "declaration refused";
    case Kind::hang: return "server frozen, timed out";
    }
    return "?";
}

// --- The run ------------------------------------------------------------------------------------

struct Point
{
    int scans = 0;
    double rssMb = 0;
    double heapMb = 0;
    qint64 objects = 0;
    Descriptors fds;
    qint64 logBytes = 0;
    double logBytesPerScan = 0;
    double medianMs = 0;
};

class Soak
{
public:
    Soak(ReferenceServer &server, StationWindow &station, CheckInPageState *page, std::vector<int> agreementGuests, StallWatchdog &watchdog)
        : _server(server)
        , _watchdog(watchdog)
        , _station(station)
        , _window(station.window)
        , _page(page)
        , _agreementGuests(std::move(agreementGuests))
    {
        QObject::connect(page, &CheckInPageState::overlayChanged, page, [this] {
            const ScannerOverlay::Kind now = _page->overlay();
            if (now == ScannerOverlay::Kind::Success || now == ScannerOverlay::Kind::Failure || now == ScannerOverlay::Kind::Signature)
                ++_answers;
        });
        // A name tag's progress notices come while the next guest is already scanned: they are no
        // answer to a scan.
        QObject::connect(&getIt<SnackbarService>(), &SnackbarService::snackBarRequested, page, [this](const QString &text) {
            static const QStringList printing{QStringLiteral("Verbinde mit Drucker..."), QStringLiteral("Druckauftrag verschickt!"),
                                              QStringLiteral("Druck Erfolgreich!"), QStringLiteral("Sende an Drucker!")};
            if (!printing.contains(text))
                ++_notices;
        });
    }

    // Runs the scans; false when the page got stuck beyond recovery.
    bool run(int scans, const std::vector<int> &checkpoints, const QString &logFolder);
    const std::vector<Point> &points() const { return _points; }
    QString summary() const;
    int unexpected() const { return _unexpected; }

private:
    QQuickItem *item(const char *name) const { return _station.find(name); }
    QQuickItem *field() const { return item("scannerField")->findChild<QQuickItem *>(QStringLiteral("input")); }
    bool overlayIs(ScannerOverlay::Kind kind) const { return _page->overlay() == kind; }

    QString codeFor(Kind kind);
    bool scanOnce(Kind kind);
    bool resetAfterFailure();
    bool answerAgreements(bool sign);
    void sign();
    void measure(int scans, const QString &logFolder);

    ReferenceServer &_server;
    StallWatchdog &_watchdog;
    StationWindow &_station;
    QQuickWindow *_window;
    QPointer<CheckInPageState> _page;
    int _answers = 0;
    int _notices = 0;
    int _unexpected = 0;
    int _nextPoolGuest = 1;
    std::vector<int> _agreementGuests;
    size_t _nextAgreementGuest = 0;
    int _unknownNumber = 0;
    int _wrongEventNumber = 0;
    QString _lastCode;
    std::vector<double> _latencies;
    std::vector<Point> _points;
    std::map<Kind, int> _kinds;
    int _checkIns = 0;
    int _checkOuts = 0;
    int _failures = 0;
};

QString Soak::codeFor(Kind kind)
{
    switch (kind) {
    case Kind::toggle:
    case Kind::hang: {
        if (declined(_nextPoolGuest))
            ++_nextPoolGuest;
        const QString code = guestCode(_nextPoolGuest);
        _nextPoolGuest = _nextPoolGuest % poolGuests + 1;
        return code;
    }
    case Kind::duplicate:
        return _lastCode;
    case Kind::unknownCode:
        // A new code each time, so nothing kept per code could hide.
        return QStringLiteral("QV-UNBEKANNT-%1").arg(++_unknownNumber);
    case Kind::wrongEvent: {
        // A cancelled event, an event that ended last week, an event of another account.
        static const QStringList codes{QStringLiteral("QV-WINTER-0010"), QStringLiteral("QV-SPRING-0011"), QStringLiteral("QV-NL-0001")};
        return codes[_wrongEventNumber++ % codes.size()];
    }
    case Kind::declinedGuest:
        return guestCode(5);
    case Kind::valueCard:
        return QStringLiteral("T:QV-VALUE-0006");
    case Kind::clientCard:
        return QStringLiteral("ac:QV-CLIENT-0007");
    case Kind::agreementSigned:
    case Kind::agreementRefused:
        return guestCode(_agreementGuests[_nextAgreementGuest++ % _agreementGuests.size()]);
    }
    return {};
}

// A stroke across the middle of the pad, as a finger draws it.
void Soak::sign()
{
    QQuickItem *pad = item("signaturePad");
    const QPointF from = pad->mapToScene(QPointF(pad->width() * 0.2, pad->height() * 0.5));
    QTest::mousePress(_window, Qt::LeftButton, {}, from.toPoint());
    for (int step = 1; step <= 10; ++step) {
        const QPointF at = pad->mapToScene(QPointF(pad->width() * (0.2 + 0.06 * step), pad->height() * (0.5 + (step % 2 ? 0.1 : -0.1))));
        QTest::mouseMove(_window, at.toPoint(), 10);
    }
    QTest::mouseRelease(_window, Qt::LeftButton, {}, pad->mapToScene(QPointF(pad->width() * 0.8, pad->height() * 0.5)).toPoint());
}

bool Soak::resetAfterFailure()
{
    // The button is pressed where it rests once the box has slid up.
    if (!waitUntil([this] { return item("failureBox")->height() == 400.0; }, answerWaitMs))
        return false;
    _station.click(item("resetButton"));
    return waitUntil([this] { return overlayIs(ScannerOverlay::Kind::Default); }, answerWaitMs);
}

// The guest signs the required declaration and declines the optional one; or refuses the
// required one after a first stroke, which cancels the whole.
bool Soak::answerAgreements(bool signIt)
{
    if (!waitUntil([this] { return item("signatureBox")->height() == 600.0; }, answerWaitMs))
        return false;
    sign();
    if (!signIt) {
        _station.click(item("declineButton"));
        return waitUntil([this] { return overlayIs(ScannerOverlay::Kind::Default); }, answerWaitMs);
    }
    const int before = _answers;
    _station.click(item("submitButton"));
    QTest::qWait(100);
    _station.click(item("declineButton"));
    if (!waitUntil([&] { return _answers > before; }, answerWaitMs))
        return false;
    if (overlayIs(ScannerOverlay::Kind::Failure)) {
        ++_unexpected;
        std::fprintf(report, "soak: the signed declarations failed: %s\n", qPrintable(_page->view().failureMessage));
        return resetAfterFailure();
    }
    return overlayIs(ScannerOverlay::Kind::Success);
}

bool Soak::scanOnce(Kind kind)
{
    const QString code = codeFor(kind);
    if (!waitUntil([this] { return field()->hasActiveFocus(); }, answerWaitMs)) {
        std::fprintf(report, "soak: the scanner field never got the focus back\n");
        return false;
    }
    const pid_t serverPid = pid_t(_server.processId());
    if (kind == Kind::hang)
        ::kill(serverPid, SIGSTOP);
    const int answersBefore = _answers;
    const int noticesBefore = _notices;
    _watchdog.setContext(kindName(kind));
    _station.type(code);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(_window, Qt::Key_Return);
    const bool answered = waitUntil([&] { return _answers > answersBefore || _notices > noticesBefore; },
                                    answerWaitMs + int(benchTimeout.count()));
    _latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
    ++_kinds[kind];
    bool ok = answered;
    // An answer other than the one this kind of scan gets is counted and named.
    auto surprise = [&](const char *what) {
        ++_unexpected;
        std::fprintf(report, "soak: scan %d, %s (%s): %s %s\n", int(_latencies.size()), qPrintable(code), kindName(kind), what,
                    qPrintable(_page->view().failureMessage));
    };
    if (!answered) {
        std::fprintf(report, "soak: no answer to %s (%s)\n", qPrintable(code), kindName(kind));
    } else if (_notices > noticesBefore) {
        if (kind != Kind::duplicate)
            surprise("a notice");
    } else if (overlayIs(ScannerOverlay::Kind::Failure)) {
        ++_failures;
        if (kind == Kind::toggle || kind == Kind::valueCard || kind == Kind::clientCard || kind == Kind::duplicate)
            surprise("a failure");
        ok = resetAfterFailure();
    } else if (overlayIs(ScannerOverlay::Kind::Signature)) {
        if (kind != Kind::agreementSigned && kind != Kind::agreementRefused)
            surprise("declarations to sign");
        ok = answerAgreements(kind != Kind::agreementRefused);
    } else if (overlayIs(ScannerOverlay::Kind::Success)) {
        const std::optional<ScanResult> &result = _page->currentResult();
        const bool wasIn = result && result->guestList && !result->guestList->isEmpty() && result->guestList->first().checkedIn;
        ++(wasIn ? _checkOuts : _checkIns);
        if (kind != Kind::toggle && kind != Kind::valueCard && kind != Kind::clientCard && kind != Kind::agreementSigned)
            surprise("a success");
    }
    if (kind == Kind::hang)
        ::kill(serverPid, SIGCONT);
    if (getIt<RouterModel>().currentRoute() != QStringLiteral("/")) {
        std::fprintf(report, "soak: the page was left for %s\n", qPrintable(getIt<RouterModel>().currentRoute()));
        return false;
    }
    _lastCode = code;
    return ok;
}

void Soak::measure(int scans, const QString &logFolder)
{
    // The run's own bookkeeping is not the station's stall.
    _watchdog.stop();
    const auto resume = qScopeGuard([this] { _watchdog.start(); });
    // What was handed to deleteLater goes first, as the event loop would do it anyway.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Point point;
    point.scans = scans;
    point.rssMb = double(residentKb()) / 1024.0;
    point.heapMb = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    point.objects = liveObjects.load();
    point.fds = openDescriptors();
    point.logBytes = folderBytes(logFolder);
    const qint64 previousBytes = _points.empty() ? 0 : _points.back().logBytes;
    const int previousScans = _points.empty() ? 0 : _points.back().scans;
    point.logBytesPerScan = double(point.logBytes - previousBytes) / double(std::max(1, scans - previousScans));
    const size_t window = std::min<size_t>(100, _latencies.size());
    point.medianMs = median(std::vector<double>(_latencies.end() - qsizetype(window), _latencies.end()));
    _points.push_back(point);
    std::fprintf(report, "soak: %d scans: RSS %.1f MB, heap %.1f MB, %lld QObjects, %d fds (%d sockets), log %.0f B/scan, median %.0f ms\n",
                 scans, point.rssMb, point.heapMb, static_cast<long long>(point.objects), point.fds.all, point.fds.sockets,
                 point.logBytesPerScan, point.medianMs);
    std::fflush(report);
}

bool Soak::run(int scans, const std::vector<int> &checkpoints, const QString &logFolder)
{
    const std::vector<Kind> round = makeRound();
    int stuck = 0;
    for (int done = 0; done < scans; ++done) {
        const Kind kind = round[size_t(done) % round.size()];
        if (!scanOnce(kind)) {
            // Put the page back as staff would and go on; a page that keeps getting stuck ends the run.
            if (++stuck > 10)
                return false;
            _page->reset();
            waitUntil([this] { return overlayIs(ScannerOverlay::Kind::Default); }, answerWaitMs);
        }
        if (std::find(checkpoints.begin(), checkpoints.end(), done + 1) != checkpoints.end())
            measure(done + 1, logFolder);
    }
    _unexpected += stuck;
    return true;
}

QString Soak::summary() const
{
    QStringList parts;
    for (const auto &[kind, count] : _kinds)
        parts << QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(kindName(kind)));
    return QStringLiteral("Scans: ") + parts.join(QStringLiteral(", ")) + QStringLiteral(". Successes: %1 check-ins, %2 check-outs; %3 failures reset; %4 unexpected answers.")
                                                     .arg(_checkIns)
                                                     .arg(_checkOuts)
                                                     .arg(_failures)
                                                     .arg(_unexpected);
}

// Gives fresh guests of the large event the two declarations of a door that asks for consent,
// and the value card enough uses for a day, in the server's own database (the server is idle).
bool prepareServerData(const ReferenceServer &server, const std::vector<int> &agreementGuests)
{
    const QString connection = QStringLiteral("soak-setup");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(server.dataPath()).filePath(QStringLiteral("quorvel-server.sqlite")));
        ok = db.open();
        QSqlQuery query(db);
        auto run = [&](const QString &sql, const QVariantList &values = {}) {
            if (!ok)
                return;
            query.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values[i]);
            ok = query.exec();
            if (!ok)
                std::fprintf(report, "soak: server data: %s\n", qPrintable(query.lastError().text()));
        };
        run(QStringLiteral("PRAGMA busy_timeout=5000"));
        run(QStringLiteral("BEGIN"));
        run(QStringLiteral("INSERT INTO agreements(id, event_id, display_name, description, appearance, sort_order, logic_type)"
                           " VALUES('agr-soak-foto', ?, 'Foto- und Filmaufnahmen', 'Einwilligung in Aufnahmen', 'REQUIRED', 1, 'SIGNATURE')"),
            {eventId});
        run(QStringLiteral("INSERT INTO agreements(id, event_id, display_name, description, appearance, sort_order, logic_type)"
                           " VALUES('agr-soak-news', ?, 'Newsletter', 'Einladungen per E-Mail', 'OPTIONAL', 2, 'SIGNATURE')"),
            {eventId});
        for (const int number : agreementGuests) {
            for (const char *agreement : {"agr-soak-foto", "agr-soak-news"})
                run(QStringLiteral("INSERT INTO guest_agreements(guest_id, agreement_id) SELECT id, ? FROM guests WHERE code = ?"),
                    {QString::fromLatin1(agreement), guestCode(number)});
        }
        run(QStringLiteral("UPDATE tickets SET max_checkins = 1000000 WHERE value_card_code = 'QV-VALUE-0006'"));
        run(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

std::vector<int> checkpointsFor(int scans)
{
    std::vector<int> points{std::min(100, scans)};
    for (const int part : {10, 4, 2})
        points.push_back(std::max(1, scans / part));
    points.push_back(scans * 3 / 4);
    points.push_back(scans);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}
} // namespace

// Where each check-in's name tag goes, set up on the registry the run uses: the label printer's
// raw port and SNMP agent, or a private CUPS daemon with one raw queue. Counts what arrived and
// lets go of the bytes, so a day's documents do not count as the station's memory.
class NameTagPrinting
{
public:
    explicit NameTagPrinting(AutoPrint where)
        : _where(where)
    {
    }

    // Before the registry is set up: CUPS_SERVER must be in place before libcups first reads it.
    bool prepare()
    {
        if (_where != AutoPrint::cups)
            return true;
        _cups = std::make_unique<PrivateCups>();
        if (!_cups->start() || !_cups->addQueue(QStringLiteral("etiketten"), QStringLiteral("Einlass Etiketten"))) {
            std::fprintf(report, "soak: private CUPS: %s\n%s\n", qPrintable(_cups->error()), qPrintable(_cups->errorLog()));
            return false;
        }
        return true;
    }

    // Registers the printer with the station's settings; the scanner settings get the mode.
    bool install(ScannerSettings &settings)
    {
        settings.checkinPrintMode = _where == AutoPrint::none ? CheckinPrintMode::manual : CheckinPrintMode::autoPrintLabel;
        if (_where == AutoPrint::label) {
            _printer = std::make_unique<LoopbackLabelPrinter>();
            _agent = std::make_unique<LoopbackSnmpAgent>();
            useLoopbackLabelPrinter(*_printer, *_agent);
            settings.printMode = PrintMode::brother;
            QObject::connect(_printer.get(), &LoopbackLabelPrinter::jobEnded, _printer.get(), [this] {
                _documents += int(_printer->jobs.size());
                _printer->jobs.clear();
            });
        } else if (_where == AutoPrint::cups) {
            static_cast<FakePrintSystem &>(getIt<PrintSystem>()).forwardTo(std::make_unique<CupsPrintSystem>());
            PrintSettings chosen;
            const QList<Printer> listed = waitTask(getIt<PrintSystem>().printers());
            for (const Printer &printer : listed)
                if (printer.url == QStringLiteral("etiketten"))
                    chosen.printer = printer;
            if (!chosen.printer) {
                std::fprintf(report, "soak: the private CUPS queue is not listed\n");
                return false;
            }
            getIt<SilentPrinterChoice>().setSettings(chosen);
            settings.printMode = PrintMode::silent;
            _forget.setInterval(1000);
            QObject::connect(&_forget, &QTimer::timeout, &_forget, [this] { _cups->forgetReceived(); });
            _forget.start();
        }
        return true;
    }

    int documents() const { return _cups ? _cups->receivedCount() : _documents; }

private:
    AutoPrint _where;
    std::unique_ptr<PrivateCups> _cups;
    std::unique_ptr<LoopbackLabelPrinter> _printer;
    std::unique_ptr<LoopbackSnmpAgent> _agent;
    QTimer _forget;
    int _documents = 0;
};

int main(int argc, char **argv)
{
    qtHookData[hookAddObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[hookRemoveObject] = reinterpret_cast<quintptr>(&objectRemoved);
    const int scans = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const QByteArray printTo = argc > 2 ? QByteArray(argv[2]) : QByteArray("label");
    if (printTo != "label" && printTo != "cups" && printTo != "none") {
        std::fprintf(stderr, "usage: bench_scan_soak [SCANS] [label|cups|none]\n");
        return 2;
    }
    const AutoPrint autoPrint = printTo == "label" ? AutoPrint::label : printTo == "cups" ? AutoPrint::cups : AutoPrint::none;
    separateConsole();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home: nothing of the run lands in the user's files.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel-checkin"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    loadBundledFonts();

    const std::vector<int> checkpoints = checkpointsFor(scans);
    // Four guests with declarations in every hundred scans, each a fresh guest.
    const std::vector<int> agreementGuests = agreementGuestNumbers((scans + 99) / 100 * 4);
    ReferenceServer server(eventGuests, {QStringLiteral("--quiet")});
    if (!server.start()) {
        std::fprintf(report, "reference server: %s\n", qPrintable(server.error()));
        return 2;
    }
    if (!prepareServerData(server, agreementGuests))
        return 2;

    NameTagPrinting printing(autoPrint);
    if (!printing.prepare())
        return 2;

    int exitCode = 0;
    {
        TestEnvironment env(TestEnvironment::Http::Network);
        // The station's own client and sounds, not the tests' doubles; only the silence limit is
        // the run's.
        Locator::instance().replaceWith<HttpClient>(std::make_unique<NetworkHttpClient>(benchTimeout, benchTimeout * 3));
        Locator::instance().replaceWith<AudioPlayerFactory>(std::make_unique<MultimediaAudioPlayerFactory>());
        env.setupLocator();
        env.startLogging();
        waitTask(getIt<DomainService>().setDomain(server.baseUrl()));
        const HttpResponse signIn = waitTask(getIt<AuthService>().authenticateWithPw(QStringLiteral("demo@quorvel.example"),
                                                                                      QStringLiteral("quorvel-demo"), QString()));
        if (signIn.statusCode != 200) {
            std::fprintf(report, "soak: the sign-in failed (%d)\n", signIn.statusCode);
            return 2;
        }
        // Guests come and go: each scan checks in who is out and out who is in, the whole party.
        ScannerSettings settings;
        settings.checkinMode = CheckinMode::checkInAndOut;
        settings.escortCheckinMode = EscortCheckinMode::all;
        if (!printing.install(settings))
            return 2;
        waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
        getIt<ClientCardModel>().setEventId(eventId);
        getIt<ClientCardModel>().setEventName(QStringLiteral("Fachkongress Nord"));
        const QString logFolder = getIt<LoggingService>().logDirectory();

        auto station = std::make_unique<StationWindow>();
        QPointer<CheckInPageState> page;
        if (station->window) {
            station->window->resize(1024, 900);
            (void)QTest::qWaitFor([&] { return (page = station->window->findChild<CheckInPageState *>()) != nullptr; }, 20000);
        }
        if (!page || !QTest::qWaitForWindowExposed(station->window)) {
            std::fprintf(report, "soak: the check-in page did not open\n");
            return 2;
        }
        station->window->requestActivate();
        QTest::qWait(600);

        QElapsedTimer clock;
        clock.start();
        StallWatchdog watchdog;
        watchdog.start();
        Soak soak(server, *station, page, agreementGuests, watchdog);
        if (!soak.run(scans, checkpoints, logFolder)) {
            std::fprintf(report, "soak: the page got stuck; %s\n", qPrintable(soak.summary()));
            return 2;
        }
        const double minutes = double(clock.elapsed()) / 60000.0;
        watchdog.stop();
        // The last name tags are still on their way when the last scan is answered.
        QTest::qWait(2000);

        const std::vector<Point> &points = soak.points();
        // The baseline is a tenth of the way in (1,000 of 10,000 scans), and never before the
        // hundredth scan: by then caches, pools and the connection are warm.
        const int baseScans = std::max(scans / 10, std::min(100, scans));
        const Point &base = *std::find_if(points.begin(), points.end(), [&](const Point &p) { return p.scans >= baseScans; });
        const Point &last = points.back();
        std::fprintf(report, "\nScan soak: %d scans in %.1f min, %ld cores, %s, Release build\n\n", scans, minutes, sysconf(_SC_NPROCESSORS_ONLN),
                    qgetenv("QT_QPA_PLATFORM").constData());
        std::fprintf(report, "| after scans | RSS | heap in use | QObjects | open fds | sockets | log per scan | median latency, last 100 scans |\n");
        std::fprintf(report, "|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const Point &p : points)
            std::fprintf(report, "| %d | %.1f MB | %.1f MB | %lld | %d | %d | %.0f B | %.0f ms |\n", p.scans, p.rssMb, p.heapMb, static_cast<long long>(p.objects),
                        p.fds.all, p.fds.sockets, p.logBytesPerScan, p.medianMs);
        const double rssGrowth = last.rssMb - base.rssMb;
        const bool rssOk = rssGrowth <= rssLimitMb;
        const bool fdsOk = last.fds.all <= base.fds.all && last.fds.sockets <= base.fds.sockets;
        std::fprintf(report, "\n%s\n", qPrintable(soak.summary()));
        const bool stallsOk = watchdog.maxMs() < stallLimitMs;
        std::fprintf(report, "\nUser-interface thread, a timer due every %d ms, auto print: %s, %d name tags printed\n\n", StallWatchdog::intervalMs,
                     autoPrintName(autoPrint), printing.documents());
        std::fprintf(report, "| ticks | lateness p50 | p99 | p99.9 | max | ticks later than %.0f ms |\n|---:|---:|---:|---:|---:|---:|\n", stallLimitMs);
        std::fprintf(report, "| %lld | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %lld |\n", static_cast<long long>(watchdog.ticks()),
                     watchdog.percentileMs(0.5), watchdog.percentileMs(0.99), watchdog.percentileMs(0.999), watchdog.maxMs(),
                     static_cast<long long>(watchdog.over(stallLimitMs)));
        std::fprintf(report, "Longest stalls (during): %s\n", qPrintable(watchdog.longest()));
        std::fprintf(report, "Verdict: %s: RSS %+.1f MB from %d to %d scans (limit %.0f MB), fds %+d, sockets %+d; median latency %.0f ms first 100, %.0f ms last 100; longest stall %.1f ms (limit %.0f ms).\n",
                    rssOk && fdsOk && stallsOk ? "PASS" : "FAIL", rssGrowth, base.scans, last.scans, rssLimitMb, last.fds.all - base.fds.all,
                    last.fds.sockets - base.fds.sockets, points.front().medianMs, last.medianMs, watchdog.maxMs(), stallLimitMs);
        exitCode = rssOk && fdsOk && stallsOk ? 0 : 1;
        station.reset();
    }
    return exitCode;
}
