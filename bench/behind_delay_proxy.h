#pragma once

// What the benchmarks that time the station by round trip share: the reference server with the
// delay proxy in front of it, and one run per round trip.
#include "delay_proxy.h"
#include "reference_server.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <optional>

// Starts the reference server and the proxy, then calls `runAt` once per round trip with the
// proxy and the address the station uses for it. `Figures` carries a `failure` text, empty when
// the run went well. No runs after a failure; what failed is printed.
template<typename Figures>
std::optional<QList<Figures>> runBehindDelayProxy(const QList<int> &roundTripsMs, const QString &what,
                                                  const std::function<Figures(int, DelayProxy &, const QString &)> &runAt)
{
    ReferenceServer server;
    if (!server.start()) {
        std::fprintf(stderr, "reference server: %s\n", qPrintable(server.error()));
        return std::nullopt;
    }
    DelayProxy proxy(quint16(QUrl(server.baseUrl()).port()));
    if (!proxy.start()) {
        std::fprintf(stderr, "the delay proxy cannot listen\n");
        return std::nullopt;
    }
    // The server's certificate names localhost: the station addresses the proxy by that name.
    const QString proxyUrl = QStringLiteral("https://localhost:%1/").arg(proxy.port());

    QList<Figures> runs;
    for (const int roundTripMs : roundTripsMs) {
        std::fprintf(stderr, "round trip %d ms: %s...\n", roundTripMs, qPrintable(what));
        runs.append(runAt(roundTripMs, proxy, proxyUrl));
        if (!runs.last().failure.isEmpty()) {
            std::fprintf(stderr, "round trip %d ms: %s\n", roundTripMs, qPrintable(runs.last().failure));
            return std::nullopt;
        }
    }
    return runs;
}
