// How long a large event's guest search takes, piece by piece: the reference server's answer,
// reading it into guest records, sorting, filling the list model, and the first frame of rows.
// The sample's large event has 20,000 guests; its empty search answers with the first 9,999
// of those in the listed statuses (about 8 MB of JSON).
#include "base/codecs.h"
#include "di/locator.h"
#include "entities/quorvel/guest/guest.h"
#include "fake_http_client.h"
#include "modules/guest_search/guest_search_list_model.h"
#include "modules/guest_search/guest_search_row.h"
#include "pages/guest_search_page.h"
#include "platform/network_http_client.h"
#include "qml_window.h"
#include "reference_server.h"
#include "services/local/auth_token_service.h"
#include "services/local/domain_service.h"
#include "services/quorvel/auth_service.h"
#include "states/search_model.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuorvelCheckinPlugin)

namespace {
const QString eventId = QStringLiteral("ev-fachkongress");
const QString withoutName = QStringLiteral("Gast ohne Namen");

struct Setup
{
    std::unique_ptr<ReferenceServer> server;
    std::unique_ptr<TestEnvironment> env;
    // The benchmark's own client for the server; the registry's is a double for the page.
    std::unique_ptr<NetworkHttpClient> network;
    HttpRequest searchRequest;
    QByteArray answer;
};
Setup *setup = nullptr;

HttpRequest searchRequest(const QString &baseUrl, const QString &token)
{
    Json body = Json::object();
    body["status"] = Json::array({"CONFIRMED", "APPEARED", "OPEN", "ADDED", "INVITED", "DECLINED"});
    body["name"] = "";
    body["paging"] = Json::object({{"perPage", 9999}});
    return HttpRequest::withText("POST", baseUrl + QStringLiteral("apiExtern/events/") + eventId + QStringLiteral("/visitors/search"),
                                 {{"Content-Type", "application/json"}, {"authorization", "Bearer " + token.toUtf8()}}, jsonToText(body));
}

// Starts the reference server with the full large event, signs in and keeps one answer.
bool prepare()
{
    setup = new Setup;
    setup->server = std::make_unique<ReferenceServer>(20000);
    if (!setup->server->start()) {
        std::fprintf(stderr, "reference server: %s\n", qPrintable(setup->server->error()));
        return false;
    }
    setup->env = std::make_unique<TestEnvironment>(TestEnvironment::Http::Network);
    setup->env->setupLocator();
    waitTask(getIt<DomainService>().setDomain(setup->server->baseUrl()));
    const HttpResponse signIn = waitTask(getIt<AuthService>().authenticateWithPw(QStringLiteral("demo@quorvel.example"),
                                                                                  QStringLiteral("quorvel-demo"), QString()));
    if (signIn.statusCode != 200)
        return false;
    const AuthToken token = waitTask(getIt<AuthTokenService>().getAuthToken());
    setup->network = std::make_unique<NetworkHttpClient>();
    setup->searchRequest = searchRequest(setup->server->baseUrl(), token.accessToken);
    const HttpResponse answer = waitTask(setup->network->send(setup->searchRequest));
    setup->answer = answer.body;
    std::fprintf(stderr, "answer: %lld bytes, %lld guests\n", static_cast<long long>(setup->answer.size()),
                 static_cast<long long>(GuestSearchResult::read(setup->answer).items.size()));
    // From here on the page's searches are answered in-process with the captured answer.
    auto fake = std::make_unique<FakeHttpClient>();
    fake->on("POST", setup->searchRequest.url, HttpResponse{200, {{"content-type", "application/json"}}, setup->answer});
    Locator::instance().replaceWith<HttpClient>(std::move(fake));
    return answer.statusCode == 200;
}

// (a) The server's answer to the empty search, over HTTPS on the loopback.
void serverAnswer(benchmark::State &state)
{
    for (auto _ : state) {
        const HttpResponse response = waitTask(setup->network->send(setup->searchRequest));
        if (response.statusCode != 200)
            state.SkipWithError("the search failed");
        benchmark::DoNotOptimize(response.body.size());
    }
    state.SetBytesProcessed(state.iterations() * setup->answer.size());
}

// (b) The station's work after the answer has arrived, each step and all three.
void decode(benchmark::State &state)
{
    for (auto _ : state) {
        QList<Guest> guests = GuestSearchResult::read(setup->answer).items;
        benchmark::DoNotOptimize(guests.size());
    }
}

// For comparison: only parsing the answer into a Json tree, as it was read before.
void decodeAsJsonTree(benchmark::State &state)
{
    for (auto _ : state) {
        const Json tree = decodeJsonBody(setup->answer);
        benchmark::DoNotOptimize(tree.size());
    }
}

void sort(benchmark::State &state)
{
    const QList<Guest> decoded = GuestSearchResult::read(setup->answer).items;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Guest> guests = decoded;
        guests.detach();
        state.ResumeTiming();
        GuestSearchRow::sortBySortText(guests, withoutName);
        benchmark::DoNotOptimize(guests.size());
    }
}

void modelFill(benchmark::State &state)
{
    QList<Guest> sorted = GuestSearchResult::read(setup->answer).items;
    GuestSearchRow::sortBySortText(sorted, withoutName);
    GuestSearchListModel model;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Guest> guests = sorted;
        guests.detach();
        state.ResumeTiming();
        model.setGuests(std::move(guests));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void decodeSortFill(benchmark::State &state)
{
    GuestSearchListModel model;
    for (auto _ : state) {
        QList<Guest> guests = GuestSearchResult::read(setup->answer).items;
        GuestSearchRow::sortBySortText(guests, withoutName);
        model.setGuests(std::move(guests));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// (c) From the answer to the first frame of rows: the search page in an offscreen window, its
// search answered in-process with the captured answer; each round a new search (another text)
// replaces the list, then the window renders a frame.
void answerToFirstFrame(benchmark::State &state)
{
    getIt<SearchModel>().setEventId(eventId);
    QmlWindow window("import QtQuick\nimport QtQuick.Controls\nimport QuorvelCheckin\n"
                     "ApplicationWindow { width: 480; height: 800; visible: true\n"
                     "  GuestSearchPage { anchors.fill: parent } }\n");
    if (!window.window || !QTest::qWaitForWindowExposed(window.view())) {
        state.SkipWithError("no window");
        return;
    }
    auto *page = window.view()->findChild<GuestSearchPageState *>();
    QTRY_VERIFY_WITH_TIMEOUT(page->results()->rowCount() > 0, 20000);
    int round = 0;
    for (auto _ : state) {
        QSignalSpy replaced(page, &GuestSearchPageState::resultListChanged);
        page->submit(QString::number(++round));
        while (replaced.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QImage frame = window.view()->grabWindow();
        benchmark::DoNotOptimize(frame.size());
    }
}
} // namespace

BENCHMARK(serverAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(decode)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAsJsonTree)->Unit(benchmark::kMillisecond);
BENCHMARK(sort)->Unit(benchmark::kMillisecond);
BENCHMARK(modelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeSortFill)->Unit(benchmark::kMillisecond);
BENCHMARK(answerToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    const bool ready = prepare();
    if (ready)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops the reference server and empties the registry before the application goes.
    delete setup;
    return ready ? 0 : 1;
}
