/*
 * Fetches the current account's events from the server with one authorised search request and
 * reads each returned record into an Event.
 */
#include "event_service.h"

#include "entities/quorvel/json_fields.h"

EventService::EventService()
    : ApiService(QStringLiteral("EventService"), SignIn::Sent)
{
}

QCoro::Task<QList<Event>> EventService::getEvents(bool onlyAccountCheckin)
{
    log(QStringLiteral("getEvents(): onlyAccountCheckin: ") + boolText(onlyAccountCheckin));
    Json body = Json::object();
    // A page size of 9999 asks for every event at once; only this one request is made, so no
    // further page is ever fetched.
    body["paging"] = Json{{"perPage", 9999}};
    body["onlyAccountCheckin"] = onlyAccountCheckin;
    AuthorisedRequest request = AuthorisedRequest::json("POST", jsonToText(body));
    const HttpResponse response =
        co_await sendAuthorised(QStringLiteral("getEvents"), QStringLiteral("apiExtern/events/search"), std::move(request));
    log(QStringLiteral("getEvents(): Status: ") + QString::number(response.statusCode));
    log(QStringLiteral("getEvents(): Body: ") + bodyForLog(response.body));

    const Json answer = decodeJsonBody(response.body);
    // The result name is passed along for error texts; an item Event::fromJson cannot read fails
    // the whole call, so a partial list is never returned.
    const JsonFields result(answer, "EventSearchResult");
    QList<Event> events;
    for (const Json &item : result.requiredArray("items"))
        events.append(Event::fromJson(item));
    co_return events;
}
