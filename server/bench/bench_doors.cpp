// Doors against a running reference server (scripts/bench.sh doors): each door scans about once
// a second without waiting for its previous answer (lookup, then check-in), and optionally one
// station searches the large event back to back. Prints check-ins per second and each door's
// latency from scan to the check-in's answer.
// Usage: bench_doors URL CA DOORS SECONDS SEARCH(0|1) FIRST_GUEST
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTextStream>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Everything a request needs: the server's base address, TLS settings that trust the certificates
// in the CA file, and the bearer token from sign-in, which must be set before any request is
// built.
struct Client
{
    QUrl base;
    QSslConfiguration tls;
    QByteArray token;

    // The path is resolved against the base address, so a base without a trailing slash loses its
    // last path segment; every request is sent as JSON with the bearer token.
    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest r(base.resolved(QUrl(path)));
        r.setSslConfiguration(tls);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        r.setRawHeader("Authorization", "Bearer " + token);
        return r;
    }
};

double percentile(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return double(v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))]);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Six arguments plus the program name; any other count prints the usage and exits with 2.
    if (args.size() != 7) {
        QTextStream(stderr) << "usage: bench_doors URL CA DOORS SECONDS SEARCH(0|1) FIRST_GUEST\n";
        return 2;
    }
    Client client;
    client.base = QUrl(args[1]);
    client.tls = QSslConfiguration::defaultConfiguration();
    client.tls.setCaCertificates(QSslCertificate::fromPath(args[2]));
    // toInt reads text that is not a number as 0.
    const int doors = args[3].toInt();
    const int seconds = args[4].toInt();
    const bool search = args[5] == QLatin1String("1");
    const int firstGuest = args[6].toInt();

    // Signs in once, blocking on a local event loop before any door starts, so all doors share one
    // token. If the answer has no access_token, the run ends with 1.
    QNetworkAccessManager signIn;
    {
        QNetworkRequest r(client.base.resolved(QUrl(QStringLiteral("auth/oauth/token"))));
        r.setSslConfiguration(client.tls);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // The client id and secret come from build-time macros, joined by a colon and
        // Base64-encoded.
        r.setRawHeader("Authorization", "Basic " + QByteArray(QUORVEL_DEFAULT_CLIENT_ID ":" QUORVEL_DEFAULT_CLIENT_SECRET).toBase64());
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
        form.addQueryItem(QStringLiteral("username"), QStringLiteral("demo@quorvel.example"));
        form.addQueryItem(QStringLiteral("password"), QStringLiteral("quorvel-demo"));
        form.addQueryItem(QStringLiteral("scope"), QStringLiteral("app"));
        QNetworkReply *reply = signIn.post(r, form.toString(QUrl::FullyEncoded).toUtf8());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        client.token = QJsonDocument::fromJson(reply->readAll()).object().value("access_token").toString().toLatin1();
        reply->deleteLater();
        if (client.token.isEmpty()) {
            QTextStream(stderr) << "bench_doors: sign-in failed\n";
            return 1;
        }
    }

    // latencies holds milliseconds from scan to a 200 or 409 answer. failed counts lookups whose
    // answer has no visitorId and check-ins with any other status.
    struct Door
    {
        std::unique_ptr<QNetworkAccessManager> nam;
        std::vector<qint64> latencies;
        int next = 0;
        int failed = 0;
    };
    // The scan lambdas capture references to these elements, so the vector must not grow after
    // this line.
    std::vector<Door> all(doors);
    QElapsedTimer clock;
    clock.start();
    const qint64 endMs = qint64(seconds) * 1000;
    // All doors share one guest counter, which goes up by one per scan, starting at FIRST_GUEST.
    int guest = firstGuest;
    for (Door &door : all) {
        door.nam = std::make_unique<QNetworkAccessManager>();
        auto *timer = new QTimer(&app);
        timer->setInterval(1000);
        // Fires every second whether or not the door's last scan has been answered, so slow
        // answers pile up as concurrent requests instead of lowering the scan rate.
        auto scan = [&client, &door, &guest, &clock, endMs, timer] {
            if (clock.elapsed() >= endMs) {
                timer->stop();
                return;
            }
            const qint64 started = clock.elapsed();
            // Example: guest 42 gives the code QV-K-00042, padded to five digits. The code is sent
            // Base64-encoded in the data field.
            const QByteArray code = QStringLiteral("QV-K-%1").arg(guest++, 5, 10, QLatin1Char('0')).toLatin1();
            QNetworkReply *lookup = door.nam->post(client.request(QStringLiteral("apiExtern/events/visitors/checkinInfos")),
                                                   "{\"data\":\"" + code.toBase64() + "\"}");
            // started is taken before the lookup, so a latency covers both round trips.
            QObject::connect(lookup, &QNetworkReply::finished, lookup, [&client, &door, &clock, lookup, started] {
                lookup->deleteLater();
                const QString id = QJsonDocument::fromJson(lookup->readAll()).object().value("visitorId").toString();
                if (id.isEmpty()) {
                    ++door.failed;
                    return;
                }
                // Checks in only the main guest, with labels and automatic checkout off.
                QNetworkReply *checkIn = door.nam->post(
                    client.request(QStringLiteral("apiExtern/events/visitors/%1/checkInOut").arg(id)),
                    "{\"checkinGuests\":[{\"mainGuest\":true,\"escortPerson\":null,\"escortPersonNumber\":null}],"
                    "\"checkoutGuests\":[],\"autoCheckout\":false,\"printLabels\":false,\"origin\":\"bench\"}");
                QObject::connect(checkIn, &QNetworkReply::finished, checkIn, [&door, &clock, checkIn, started] {
                    checkIn->deleteLater();
                    const int status = checkIn->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    // 409: the guest was in already; still a full answer of the server.
                    if (status == 200 || status == 409)
                        door.latencies.push_back(clock.elapsed() - started);
                    else
                        ++door.failed;
                });
            });
        };
        // With the application as the context object, the slot runs for as long as the event loop
        // runs.
        QObject::connect(timer, &QTimer::timeout, &app, scan);
        // Doors scan out of step with each other.
        QTimer::singleShot(QRandomGenerator::global()->bounded(1000), timer, [timer, scan] {
            // The first scan comes after a random delay of under a second; after that the timer
            // takes over.
            scan();
            timer->start();
        });
    }

    // Counts only searches answered without a network error.
    int searches = 0;
    QNetworkAccessManager searcher;
    // Each answer starts the next search, so at most one search is in flight at a time, and none
    // starts once endMs has passed. A std::function lets the lambda call itself.
    std::function<void()> searchOnce = [&] {
        if (clock.elapsed() >= endMs)
            return;
        // perPage 9999 asks for the whole event in one page.
        QNetworkReply *r = searcher.post(client.request(QStringLiteral("apiExtern/events/ev-fachkongress/visitors/search")),
                                         "{\"name\":\"\",\"paging\":{\"page\":0,\"perPage\":9999}}");
        QObject::connect(r, &QNetworkReply::finished, r, [&, r] {
            r->deleteLater();
            if (r->error() == QNetworkReply::NoError)
                ++searches;
            searchOnce();
        });
    };
    if (search)
        searchOnce();

    // The last answers get time to come in.
    QTimer::singleShot(endMs + 5000, &app, &QCoreApplication::quit);
    // Runs until the quit timer fires, five seconds after the end, whatever requests are still
    // open.
    app.exec();

    // worstP99 is the highest p99 of any single door, kept apart from the p99 of all latencies
    // pooled. maxMs is the largest single latency.
    std::vector<qint64> everything;
    double worstP99 = 0, maxMs = 0;
    int failed = 0;
    for (const Door &door : all) {
        everything.insert(everything.end(), door.latencies.begin(), door.latencies.end());
        worstP99 = std::max(worstP99, percentile(door.latencies, 0.99));
        maxMs = std::max(maxMs, percentile(door.latencies, 1.0));
        failed += door.failed;
    }
    // Columns: doors, whether a search ran, counted check-ins per second over the whole duration,
    // the pooled median and p99, the worst door's p99, the maximum, then searches / failures.
    QTextStream(stdout) << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8\n")
                               .arg(doors, 5)
                               .arg(search ? QStringLiteral("yes") : QStringLiteral("no"), 6)
                               .arg(double(everything.size()) / seconds, 8, 'f', 1)
                               .arg(percentile(everything, 0.5), 6, 'f', 0)
                               .arg(percentile(everything, 0.99), 6, 'f', 0)
                               .arg(worstP99, 6, 'f', 0)
                               .arg(maxMs, 6, 'f', 0)
                               .arg(QStringLiteral("%1 / %2").arg(searches).arg(failed));
    // Exits with 0 even when scans failed; failures show only in the last column.
    return 0;
}
