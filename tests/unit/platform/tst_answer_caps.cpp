#include "fake_server.h"
#include "base/exceptions.h"
#include "recording_http_client.h"
#include "services/hardware/print_service.h"
#include "services/local/auth_token_service.h"
#include "services/quorvel/account_api_service.h"
#include "services/quorvel/auth_api_service.h"
#include "services/quorvel/check_in_api_service.h"
#include "services/quorvel/event_service.h"
#include "services/quorvel/guest_service.h"
#include "services/quorvel/localization_service.h"
#include "services/quorvel/name_tag_service.h"
#include "services/quorvel/ticket_service.h"
#include "test_environment.h"
#include "wait_task.h"

#include <QDateTime>
#include <QTest>

namespace {
using namespace std::chrono_literals;

enum class Endpoint { lookup, checkIn, events, accounts, token, translations, search, labelPdf, ticketPdf };

// Each endpoint as the station calls it, the cap its answers must get, and the start of an honest
// answer: the rest of a body up to the size of a row is blanks (or, in a PDF, bytes the printer
// is handed unread), so every service takes a body of any size as valid.
struct EndpointCase
{
    Endpoint endpoint;
    const char *name;
    QByteArray method;
    QString target;
    AnswerPurpose purpose;
    QByteArray head;
};

const QString lookupTarget = QStringLiteral("apiExtern/events/visitors/checkinInfos");

const QList<EndpointCase> &endpoints()
{
    static const QList<EndpointCase> all{
        {Endpoint::lookup, "lookup", "POST", lookupTarget, AnswerPurpose::record, "{\"visitorId\":\"v-1\"}"},
        {Endpoint::checkIn, "check-in", "POST", QStringLiteral("apiExtern/events/visitors/v-1/checkInOut"), AnswerPurpose::record, "{}"},
        {Endpoint::events, "events", "POST", QStringLiteral("apiExtern/events/search"), AnswerPurpose::record, "{\"items\":[]}"},
        {Endpoint::accounts, "accounts", "GET", QStringLiteral("auth/accounts"), AnswerPurpose::record, "[]"},
        {Endpoint::token, "token", "POST", QStringLiteral("auth/oauth/token"), AnswerPurpose::record, "{}"},
        {Endpoint::translations, "translations", "GET", QStringLiteral("proxy/api/public/translations?part=checkinApp&language=de"),
         AnswerPurpose::record, "{}"},
        {Endpoint::search, "search", "POST", QStringLiteral("apiExtern/events/evt-1/visitors/search"), AnswerPurpose::guestSearch,
         "{\"items\":[]}"},
        {Endpoint::labelPdf, "label PDF", "GET", QStringLiteral("proxy/api/labels/visitorLabel/v-1?type=main"), AnswerPurpose::labelPdf,
         "%PDF-1.7\n"},
        {Endpoint::ticketPdf, "ticket PDF", "GET", QStringLiteral("proxy/api/download/visitor/v-1/invitation?type=main"),
         AnswerPurpose::ticketPdf, "%PDF-1.7\n"},
    };
    return all;
}

// The endpoint called through the service the station uses for it; failures reach the caller
// unless the service keeps them to itself.
void call(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::lookup:
        waitTask(getIt<CheckInApiService>().requestVisitorInfoFromQrData(QStringLiteral("QV-1"), QStringLiteral("evt-1")));
        return;
    case Endpoint::checkIn:
        waitTask(getIt<CheckInApiService>().checkInTicket(QStringLiteral("v-1"), QStringLiteral("t-1")));
        return;
    case Endpoint::events:
        waitTask(getIt<EventService>().getEvents(false));
        return;
    case Endpoint::accounts:
        waitTask(getIt<AccountApiService>().getAccounts());
        return;
    case Endpoint::token:
        waitTask(getIt<AuthApiService>().sendManagerPwAuthRequest(QStringLiteral("dana"), QStringLiteral("pw"), QString()));
        return;
    case Endpoint::translations:
        // Keeps its failure: it falls back to the cache.
        waitTask(getIt<LocalizationService>().getTranslationFromBackend(QStringLiteral("de")));
        return;
    case Endpoint::search:
        waitTask(getIt<GuestService>().searchGuests(QStringLiteral("evt-1"), QStringLiteral("Lena")));
        return;
    case Endpoint::labelPdf: {
        // Keeps its failure: printing is not waited for at the door.
        const QString url = waitTask(getIt<NameTagService>().getNameTagsUrl(QStringLiteral("v-1"), DocumentPerson::mainGuest()));
        waitTask(getIt<PrintService>().printUsingAppSettings(url, AnswerPurpose::labelPdf, true));
        return;
    }
    case Endpoint::ticketPdf: {
        const QString url =
            waitTask(getIt<TicketService>().getIndividualTicketUrl(QStringLiteral("v-1"), DocumentPerson::mainGuest()));
        waitTask(getIt<PrintService>().printUsingAppSettings(url, AnswerPurpose::ticketPdf, true));
        return;
    }
    }
}

// A station signed in at the fake server. The answers over a cap never end, so a refusal that
// waits for more of an answer ends at the client's deadline, and says so. The silence allowed
// is longer still: the server shares this thread, and writing a big answer holds it a while.
struct CapStation
{
    TestEnvironment env{TestEnvironment::Http::Network};
    FakeServer server;
    RecordingHttpClient *http = nullptr;

    CapStation()
    {
        auto client = std::make_unique<RecordingHttpClient>(120s, 60s);
        http = client.get();
        Locator::instance().replaceWith<HttpClient>(std::move(client));
        if (!env.useServer(server))
            qFatal("fake server did not start");
        env.setupLocator();
        env.startLogging();
        AuthToken token;
        token.accessToken = QStringLiteral("tok-1");
        token.refreshToken = QStringLiteral("refresh-1");
        token.expiresIn = 3600;
        token.expirationDate = QDateTime::currentDateTimeUtc().addSecs(3600);
        waitTask(getIt<AuthTokenService>().saveAuthToken(token));
    }

    // How the answer ended: "N bytes" handed to the service, or the failure that ended it.
    QString outcome(Endpoint endpoint)
    {
        try {
            call(endpoint);
        } catch (const NetworkException &e) {
            return e.text();
        } catch (const std::exception &e) {
            return exceptionText(e);
        }
        if (!http->answers.isEmpty())
            return QStringLiteral("%1 bytes").arg(http->answers.first().second.body.size());
        const QString log = logText();
        const qsizetype at = log.indexOf(QStringLiteral("NetworkException: "));
        return at < 0 ? QStringLiteral("neither an answer nor a failure") : log.mid(at, log.indexOf(QLatin1Char('\n'), at) - at);
    }
};
} // namespace

Q_DECLARE_METATYPE(Endpoint)

class TestAnswerCaps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every endpoint at its cap and one byte over it, told by the declared length and by the
    // bytes as they arrive. An answer over the cap is refused without waiting for the rest (the
    // server never finishes it), and the next scan goes through.
    void eachAnswerIsCappedByItsPurpose_data()
    {
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("over");
        for (const EndpointCase &c : endpoints())
            for (const bool chunked : {false, true})
                for (const bool over : {false, true})
                    QTest::addRow("%s, %s, %s", c.name, chunked ? "received" : "declared", over ? "one byte over" : "at the cap")
                        << c.endpoint << chunked << over;
    }
    void eachAnswerIsCappedByItsPurpose()
    {
        QFETCH(Endpoint, endpoint);
        QFETCH(bool, chunked);
        QFETCH(bool, over);
        const EndpointCase c = *std::find_if(endpoints().begin(), endpoints().end(), [&](const auto &e) { return e.endpoint == endpoint; });
        const qint64 cap = answerCap(c.purpose);

        CapStation station;
        FakeResponse answer{200, {{"Content-Type", "application/json"}}, {}};
        answer.chunked = chunked;
        answer.unfinished = over;
        if (over && !chunked) {
            // Nothing but the headers: the declared length alone must do.
            answer.declaredLength = cap + 1;
        } else {
            answer.body = c.head;
            answer.body.append(cap + (over ? 1 : 0) - c.head.size(), ' ');
        }
        station.server.on(c.method, c.target, std::move(answer));
        // For the lookup row this queues behind the big answer.
        station.server.on("POST", lookupTarget, FakeResponse::json(200, "{\"visitorId\":\"v-2\"}"));

        const QString outcome = station.outcome(endpoint);
        if (over)
            QVERIFY2(outcome.startsWith(QStringLiteral("NetworkException: Answer larger than %1 bytes").arg(cap)), qPrintable(outcome));
        else
            QCOMPARE(outcome, QStringLiteral("%1 bytes").arg(cap));
        QCOMPARE(station.server.requests().first().target, c.target);

        station.http->answers.clear();
        const HttpResponse next =
            waitTask(getIt<CheckInApiService>().requestVisitorInfoFromQrData(QStringLiteral("QV-2"), QStringLiteral("evt-1")));
        QCOMPARE(next.body, QByteArray("{\"visitorId\":\"v-2\"}"));
    }
};

QTEST_MAIN(TestAnswerCaps)
#include "tst_answer_caps.moc"
