// How long a scan takes at the door when the server is far away. A scan costs two round trips
// (the guest's lookup, then the check-in or check-out) plus the station's own work; this
// measures the rest at round trips of 0, 50 and 100 ms, made by a delay proxy in front of the
// reference server, and counts the TLS connections the station opens: with its connection kept
// alive, one per server per run, and none while scanning.
//
// Each round trip gets a fresh station (registry, HTTP client, window): it signs in through the
// proxy, opens the check-in page and takes SCANS codes (after two that are not counted) as a
// hand-held scanner types them into the focused field, each followed by Enter. Four single guests take turns, and the mode checks each
// in or out, whichever they are not, so every scan changes something on the server.
//
// Usage: bench_scan_latency [SCANS]   (50 by default; QT_QPA_PLATFORM=offscreen when unset)
// Exits non-zero when a scan fails or the figures break the limits below.
#include "behind_delay_proxy.h"
#include "delay_proxy.h"

#include "di/locator.h"
#include "pages/check_in_page.h"
#include "platform/multimedia_audio_player.h"
#include "qml_window.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "states/router_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// The station may add this much to the two round trips of a scan.
constexpr double allowedOwnMs = 15;
// After each result the next guest steps up once the overlay has slid into place.
constexpr int paceMs = 600;
// The first scans of a fresh station build the overlays and meet a cold server database; they
// are reported apart, not counted.
constexpr int warmUpScans = 2;
const QStringList guests{QStringLiteral("QV-SINGLE-0001"), QStringLiteral("QV-VIP-0003"), QStringLiteral("QV-TICKETS-0005"),
                         QStringLiteral("QV-MÜLLER-0008")};

struct Figures
{
    int roundTripMs = 0;
    // From Enter to the result reaching the page (its sound starts and the last overlay drops),
    // without the proxy's own lateness.
    QList<double> answerMs;
    // From Enter to the result's overlay being set, after the page's fixed pause.
    QList<double> overlayMs;
    // The server's part of each scan (from the requests reaching it to its answers leaving).
    QList<double> serverMs;
    // What the proxy took off each scan: its writes' lateness behind their due times.
    QList<double> proxyLateMs;
    QList<double> warmUpMs;
    int connectionsAtStart = 0;
    int connectionsWhileScanning = 0;
    qint64 bytesWhileScanning = 0;
    QString failure;
};

double percentile(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const qsizetype at = std::clamp<qsizetype>(qsizetype(share * double(values.size() - 1) + 0.5), 0, values.size() - 1);
    return values.at(at);
}

double median(const QList<double> &values)
{
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
}

// Runs the event loop until `done` holds (looked at whenever the signal comes) or the time is
// up; false when the time ran out.
template<typename Sender, typename Signal, typename Done>
bool waitUntil(Sender *source, Signal signal, Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(source, signal, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    while (!done() && timeout.isActive())
        loop.exec();
    return done();
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One station from sign-in to the last scan, through the proxy at the given round trip.
Figures runAt(int roundTripMs, DelayProxy &proxy, const QString &proxyUrl, int scans)
{
    Figures figures;
    figures.roundTripMs = roundTripMs;
    proxy.setRoundTrip(std::chrono::milliseconds(roundTripMs));
    const int connectionsBefore = proxy.connectionsAccepted();

    auto env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
    // The door's sounds start on the way to the result: the station's own players, not a double.
    Locator::instance().replaceWith<AudioPlayerFactory>(std::make_unique<MultimediaAudioPlayerFactory>());
    env->setupLocator();
    env->startLogging();
    waitTask(getIt<DomainService>().setDomain(proxyUrl));
    if (waitTask(getIt<DomainService>().getDomain()) != proxyUrl) {
        figures.failure = QStringLiteral("the station's server address is not the proxy's");
        return figures;
    }
    const HttpResponse signIn = waitTask(getIt<AuthService>().authenticateWithPw(QStringLiteral("demo@quorvel.example"),
                                                                                  QStringLiteral("quorvel-demo"), QString()));
    if (signIn.statusCode != 200) {
        figures.failure = QStringLiteral("sign-in answered %1").arg(signIn.statusCode);
        return figures;
    }
    ScannerSettings settings;
    settings.checkinMode = CheckinMode::checkInAndOut;
    settings.escortCheckinMode = EscortCheckinMode::mainGuestOnly;
    settings.cameraCheckinMode = CameraCheckinMode::off;
    settings.checkinPrintMode = CheckinPrintMode::manual;
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
    getIt<ClientCardModel>().setEventId(QStringLiteral("ev-sommergala"));
    getIt<ClientCardModel>().setEventName(QStringLiteral("Sommergala"));

    auto station = std::make_unique<StationWindow>();
    QQuickWindow *window = station->window;
    CheckInPageState *page = nullptr;
    if (window) {
        window->resize(1024, 900);
        QDeadlineTimer deadline(20000);
        while (!(page = window->findChild<CheckInPageState *>()) && !deadline.hasExpired())
            pause(20);
    }
    if (!page || !QTest::qWaitForWindowExposed(window)) {
        figures.failure = QStringLiteral("the check-in page did not open");
        return figures;
    }
    window->requestActivate();
    // The start's requests (translations and the like) finish before the first guest.
    pause(1500);
    figures.connectionsAtStart = proxy.connectionsAccepted() - connectionsBefore;

    QElapsedTimer clock;
    std::optional<qint64> answerNs;
    std::optional<qint64> overlayNs;
    QObject::connect(page, &CheckInPageState::overlayChanged, page, [&] {
        if (!clock.isValid())
            return;
        if (page->overlay() == ScannerOverlay::Kind::None && !answerNs)
            answerNs = clock.nsecsElapsed();
        else if (page->overlay() != ScannerOverlay::Kind::None && answerNs && !overlayNs)
            overlayNs = clock.nsecsElapsed();
    });

    const qint64 bytesBefore = proxy.bytesRelayed();
    QQuickItem *scannerField = station->find("scannerField");
    QQuickItem *field = scannerField ? scannerField->findChild<QQuickItem *>(QStringLiteral("input")) : nullptr;
    if (!field) {
        figures.failure = QStringLiteral("the check-in page has no scanner field");
        return figures;
    }
    for (int scan = 0; scan < warmUpScans + scans; ++scan) {
        if (!waitUntil(field, &QQuickItem::activeFocusChanged, [field] { return field->hasActiveFocus(); }, 10000)) {
            figures.failure = QStringLiteral("the scanner field lost the keyboard");
            break;
        }
        const QString code = guests.at(scan % guests.size());
        station->type(code);
        answerNs.reset();
        overlayNs.reset();
        const auto serverBefore = proxy.serverTime();
        const auto lateBefore = proxy.lateness();
        clock.start();
        QTest::keyClick(window, Qt::Key_Return);
        if (!waitUntil(page, &CheckInPageState::overlayChanged, [&] { return overlayNs.has_value(); }, 30000)) {
            figures.failure = QStringLiteral("no result for %1 within 30 s").arg(code);
            break;
        }
        clock.invalidate();
        if (page->overlay() != ScannerOverlay::Kind::Success) {
            figures.failure = QStringLiteral("%1 was not checked in or out: %2").arg(code, page->view().failureMessage);
            break;
        }
        // Every chunk of a scan is on its critical path: the proxy's lateness is all in the time.
        const double lateMs = double((proxy.lateness() - lateBefore).count()) / 1e6;
        if (scan < warmUpScans) {
            figures.warmUpMs.append(double(*answerNs) / 1e6 - lateMs);
        } else {
            figures.answerMs.append(double(*answerNs) / 1e6 - lateMs);
            figures.overlayMs.append(double(*overlayNs) / 1e6 - lateMs);
            figures.serverMs.append(double((proxy.serverTime() - serverBefore).count()) / 1e6);
            figures.proxyLateMs.append(lateMs);
        }
        pause(paceMs);
    }
    figures.connectionsWhileScanning = proxy.connectionsAccepted() - connectionsBefore - figures.connectionsAtStart;
    figures.bytesWhileScanning = proxy.bytesRelayed() - bytesBefore;

    station.reset();
    env.reset();
    return figures;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int scans = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;

    const std::optional<QList<Figures>> measured = runBehindDelayProxy<Figures>(
        {0, 50, 100}, QStringLiteral("%1 scans").arg(scans),
        [&](int roundTripMs, DelayProxy &proxy, const QString &proxyUrl) { return runAt(roundTripMs, proxy, proxyUrl, scans); });
    if (!measured)
        return 1;
    const QList<Figures> &runs = *measured;

    bool withinLimits = true;
    QStringList problems;
    std::printf("\nScan latency by round trip, %d scans each, from Enter to the result; %d cores, offscreen, Release build\n\n", scans,
                QThread::idealThreadCount());
    std::printf("| round trip | median | p90 | max | median - 2 x round trip | of that at the server | overlay set, median "
                "| TLS connections (start / scans) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Figures &run : runs) {
        const double med = median(run.answerMs);
        const double own = med - 2.0 * run.roundTripMs;
        std::printf("| %d ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %d / %d |\n", run.roundTripMs, med,
                    percentile(run.answerMs, 0.9), *std::max_element(run.answerMs.begin(), run.answerMs.end()), own,
                    median(run.serverMs), median(run.overlayMs), run.connectionsAtStart, run.connectionsWhileScanning);
        if (own > allowedOwnMs) {
            withinLimits = false;
            problems << QStringLiteral("at %1 ms the station adds %2 ms to the two round trips (limit %3 ms)")
                            .arg(run.roundTripMs)
                            .arg(own, 0, 'f', 1)
                            .arg(allowedOwnMs);
        }
        // Anything faster than the two round trips went around the proxy.
        if (run.bytesWhileScanning == 0 || *std::min_element(run.answerMs.begin(), run.answerMs.end()) < 2.0 * run.roundTripMs) {
            withinLimits = false;
            problems << QStringLiteral("at %1 ms a scan took less than two round trips: the requests did not go through the proxy")
                            .arg(run.roundTripMs);
        }
        if (run.connectionsAtStart + run.connectionsWhileScanning != 1) {
            withinLimits = false;
            problems << QStringLiteral("at %1 ms the station opened %2 connections to its one server (expected 1)")
                            .arg(run.roundTripMs)
                            .arg(run.connectionsAtStart + run.connectionsWhileScanning);
        }
    }
    std::printf("\nTimes from Enter to the result reaching the page (its sound starts, the last overlay drops) after the "
                "scan's two requests (lookup, then check-in or check-out). \"At the server\": from the requests' last bytes "
                "reaching the server to its answers' first bytes, TLS included. The page then waits a fixed %d ms before "
                "it sets the result's overlay. Connections: opened by the start (sign-in, translations) / while scanning.\n",
                CheckInPageState::overlayPauseMs);
    QStringList warmUps;
    for (const Figures &run : runs) {
        QStringList times;
        for (const double ms : run.warmUpMs)
            times << QString::number(ms, 'f', 1);
        warmUps << QStringLiteral("%1 ms at %2 ms").arg(times.join(QStringLiteral(" and ")), QString::number(run.roundTripMs));
    }
    std::printf("The first %d scans of each run, not counted: %s.\n", warmUpScans, qPrintable(warmUps.join(QStringLiteral(", "))));
    QStringList lateness;
    for (const Figures &run : runs)
        lateness << QStringLiteral("%1 / %2 ms at %3 ms")
                        .arg(median(run.proxyLateMs), 0, 'f', 2)
                        .arg(*std::max_element(run.proxyLateMs.begin(), run.proxyLateMs.end()), 0, 'f', 2)
                        .arg(run.roundTripMs);
    std::printf("Taken off each scan: the proxy's writes behind their due times (median / max per scan): %s.\n",
                qPrintable(lateness.join(QStringLiteral(", "))));
    if (withinLimits)
        std::printf("Verdict: within limits: median <= 2 x round trip + %.0f ms, one TLS connection per run to the one server.\n",
                    allowedOwnMs);
    else
        std::printf("Verdict: OUTSIDE the limits: %s.\n", qPrintable(problems.join(QStringLiteral("; "))));
    return withinLimits ? 0 : 1;
}
