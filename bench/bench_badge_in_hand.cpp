// How soon a guest holds the name tag: from Enter on the check-in page to the last byte of the
// label at a label printer, with auto print on, at round trips of 0 and 50 ms (a delay proxy in
// front of the reference server). The time splits into the server's part (the lookup, the
// check-in and the label document, three round trips) and the station's own part: from the
// document in hand to the last byte at the printer (the printer's state over SNMP, the connection,
// rendering the page for a 62 x 29 mm label, the raster stream, sending it).
//
// Each round trip gets a fresh station (registry, HTTP client, window) that signs in through the
// proxy. Four single guests take turns, each checked in or out, whichever they are not; a
// check-in prints a name tag, and only those are counted (after one round to warm up). The label printer's raw port
// and its SNMP agent are in this process, on the loopback network.
//
// Usage: bench_badge_in_hand [LABELS]   (20 per round trip by default; QT_QPA_PLATFORM=offscreen
// when unset). Exits non-zero when a print fails or the station's part of a label (its p90)
// passes 100 ms.
#include "bench_support.h"
#include "behind_delay_proxy.h"
#include "delay_proxy.h"

#include "pages/check_in_page.h"
#include "platform/network_http_client.h"
#include "qml_window.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/client_card_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
// The station's part of one 62 x 29 mm label may take this long.
constexpr double allowedOwnMs = 100;
const QStringList guests{QStringLiteral("QV-SINGLE-0001"), QStringLiteral("QV-VIP-0003"), QStringLiteral("QV-TICKETS-0005"),
                         QStringLiteral("QV-MÜLLER-0008")};

// The station's own HTTPS client that notes when a label document has come in, and whether the
// last check-in answer checked anybody in (a check-out prints nothing).
class LabelTimingHttpClient : public NetworkHttpClient
{
public:
    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        const bool label = request.url.contains(QStringLiteral("/labels/"));
        const bool checkInOut = request.url.endsWith(QStringLiteral("/checkInOut"));
        HttpResponse response = co_await NetworkHttpClient::send(std::move(request));
        if (label && onLabel)
            onLabel();
        if (checkInOut)
            checkedIn = response.statusCode == 200 && !QJsonDocument::fromJson(response.body)[QLatin1String("checkedIn")].toArray().isEmpty();
        co_return response;
    }
    std::function<void()> onLabel;
    bool checkedIn = false;
};

struct Figures
{
    int roundTripMs = 0;
    // From Enter to the label's last byte at the printer.
    QList<double> badgeMs;
    // From the label document in hand to its last byte at the printer.
    QList<double> ownMs;
    QString failure;
};

double percentile(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const qsizetype at = std::clamp<qsizetype>(qsizetype(share * double(values.size() - 1) + 0.5), 0, values.size() - 1);
    return values.at(at);
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Figures runAt(int roundTripMs, DelayProxy &proxy, const QString &proxyUrl, int labels)
{
    Figures figures;
    figures.roundTripMs = roundTripMs;
    proxy.setRoundTrip(std::chrono::milliseconds(roundTripMs));

    auto env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
    auto client = std::make_unique<LabelTimingHttpClient>();
    LabelTimingHttpClient *http = client.get();
    Locator::instance().replaceWith<HttpClient>(std::move(client));
    LoopbackLabelPrinter printer;
    LoopbackSnmpAgent agent;
    env->setupLocator();
    env->startLogging();
    useLoopbackLabelPrinter(printer, agent);
    waitTask(getIt<DomainService>().setDomain(proxyUrl));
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
    settings.checkinPrintMode = CheckinPrintMode::autoPrintLabel;
    settings.printMode = PrintMode::brother;
    waitTask(getIt<ScannerSettingsService>().setScannerSettings(settings));
    getIt<ClientCardModel>().setEventId(QStringLiteral("ev-sommergala"));
    getIt<ClientCardModel>().setEventName(QStringLiteral("Sommergala"));

    auto station = std::make_unique<StationWindow>();
    QQuickWindow *window = station->window;
    CheckInPageState *page = nullptr;
    if (window) {
        window->resize(1024, 900);
        waitUntil([&] { return (page = window->findChild<CheckInPageState *>()) != nullptr; }, 20000);
    }
    if (!page || !QTest::qWaitForWindowExposed(window)) {
        figures.failure = QStringLiteral("the check-in page did not open");
        return figures;
    }
    window->requestActivate();
    pause(1500);
    QQuickItem *scannerField = station->find("scannerField");
    QQuickItem *field = scannerField ? scannerField->findChild<QQuickItem *>(QStringLiteral("input")) : nullptr;
    if (!field) {
        figures.failure = QStringLiteral("the check-in page has no scanner field");
        return figures;
    }

    QElapsedTimer clock;
    std::optional<qint64> documentNs;
    std::optional<qint64> lastByteNs;
    http->onLabel = [&] {
        if (clock.isValid())
            documentNs = clock.nsecsElapsed();
    };
    // The previous guest's card may still be up when Enter is pressed: only a card raised after it counts.
    bool answered = false;
    QObject::connect(page, &CheckInPageState::overlayChanged, page, [&] {
        if (clock.isValid() && (page->overlay() == ScannerOverlay::Kind::Success || page->overlay() == ScannerOverlay::Kind::Failure))
            answered = true;
    });
    QObject::connect(&printer, &LoopbackLabelPrinter::jobEnded, &printer, [&] {
        if (clock.isValid())
            lastByteNs = clock.nsecsElapsed();
    });
    // The first name tags of each run meet cold caches and a cold server; they are not counted.
    int counted = -int(guests.size());
    for (int scan = 0; counted < labels; ++scan) {
        if (!waitUntil([field] { return field->hasActiveFocus(); }, 10000)) {
            figures.failure = QStringLiteral("the scanner field lost the keyboard");
            break;
        }
        const QString code = guests.at(scan % guests.size());
        station->type(code);
        http->checkedIn = false;
        answered = false;
        documentNs.reset();
        lastByteNs.reset();
        const int jobsBefore = int(printer.jobs.size());
        clock.start();
        QTest::keyClick(window, Qt::Key_Return);
        if (!waitUntil([&] { return answered; }, 30000)) {
            figures.failure = QStringLiteral("no result for %1 within 30 s").arg(code);
            break;
        }
        if (page->overlay() != ScannerOverlay::Kind::Success) {
            figures.failure = QStringLiteral("%1 was not checked in or out: %2").arg(code, page->view().failureMessage);
            break;
        }
        if (http->checkedIn) {
            if (!waitUntil([&] { return lastByteNs.has_value(); }, 30000)) {
                figures.failure = QStringLiteral("no name tag for %1 within 30 s").arg(code);
                break;
            }
            if (!documentNs || int(printer.jobs.size()) != jobsBefore + 1 || printer.jobs.last().isEmpty()) {
                figures.failure = QStringLiteral("the name tag of %1 did not reach the printer whole").arg(code);
                break;
            }
            if (counted++ >= 0) {
                figures.badgeMs.append(double(*lastByteNs) / 1e6);
                figures.ownMs.append(double(*lastByteNs - *documentNs) / 1e6);
            }
        }
        clock.invalidate();
        // The next guest steps up once the card has been seen and the printer is done.
        pause(600);
    }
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
    const int labels = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    const std::optional<QList<Figures>> measured = runBehindDelayProxy<Figures>(
        {0, 50}, QStringLiteral("%1 name tags").arg(labels),
        [&](int roundTripMs, DelayProxy &proxy, const QString &proxyUrl) { return runAt(roundTripMs, proxy, proxyUrl, labels); });
    if (!measured)
        return 1;
    const QList<Figures> &runs = *measured;

    bool withinLimits = true;
    std::printf("\nBadge in hand: %d name tags per round trip (62 x 29 mm, QL-820NWB raster, printer on loopback); %d cores, "
                "offscreen, Release build\n\n",
                labels, QThread::idealThreadCount());
    std::printf("| round trip | Enter to last byte: median | p90 | max | station's part (document to last byte): median | p90 | max |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Figures &run : runs) {
        std::printf("| %d ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms |\n", run.roundTripMs, percentile(run.badgeMs, 0.5),
                    percentile(run.badgeMs, 0.9), percentile(run.badgeMs, 1.0), percentile(run.ownMs, 0.5), percentile(run.ownMs, 0.9),
                    percentile(run.ownMs, 1.0));
        withinLimits = withinLimits && percentile(run.ownMs, 0.9) <= allowedOwnMs;
    }
    std::printf("\nEnter to last byte: the lookup, the check-in, the page's %d ms before its card (the print starts then), the label "
                "document (three round trips in all) and the station's part. The station's part: the printer's state over SNMP, "
                "the connection, the page rendered and turned into raster lines on a worker thread, the bytes sent and the "
                "connection closed.\n",
                CheckInPageState::overlayPauseMs);
    std::printf("Verdict: %s: the station's part, p90, %s %.0f ms.\n", withinLimits ? "within limits" : "OUTSIDE the limits",
                withinLimits ? "within" : "beyond", allowedOwnMs);
    return withinLimits ? 0 : 1;
}
