#include "event_service.h"

#include "di/locator.h"
#include "entities/quorvel/json_fields.h"
#include "services/local/auth_token_service.h"

EventService::EventService()
    : ApiService(QStringLiteral("EventService"))
    , _tokens(getIt<AuthTokenService>())
{
}

QCoro::Task<QList<Event>> EventService::getEvents(bool onlyAccountCheckin)
{
    log(QStringLiteral("getEvents(): onlyAccountCheckin: ") + boolText(onlyAccountCheckin));
    const QString url = co_await serverAddress(QStringLiteral("apiExtern/events/search"));
    const AuthToken token = co_await _tokens.getAuthToken();
    Json body = Json::object();
    body["paging"] = Json{{"perPage", 9999}};
    body["onlyAccountCheckin"] = onlyAccountCheckin;
    const HttpResponse response =
        co_await send(QStringLiteral("getEvents"), HttpRequest::withText("POST", url, bearerHeaders(token.accessToken), jsonToText(body)));
    log(QStringLiteral("getEvents(): Status: ") + QString::number(response.statusCode));
    log(QStringLiteral("getEvents(): Body: ") + bodyForLog(response.body));

    const Json answer = decodeJsonBody(response.body);
    const JsonFields result(answer, "EventSearchResult");
    QList<Event> events;
    for (const Json &item : result.requiredArray("items"))
        events.append(Event::fromJson(item));
    co_return events;
}
