/*
 * Searches one event's visitors by name on the server with a single authorised request and returns
 * the guests the answer lists.
 */
#include "guest_service.h"

#include "base/codecs.h"

GuestService::GuestService()
    : ApiService(QStringLiteral("GuestService"), SignIn::Sent)
{
}

QCoro::Task<QList<Guest>> GuestService::searchGuests(QString eventId, QString searchText)
{
    log(QStringLiteral("searchGuests(): eventId: ") + logValue(eventId) + QStringLiteral(", name: ") + logValue(searchText));
    Json body = Json::object();
    // Only visitors in these six statuses are searched, and the name text is sent exactly as
    // typed, so an empty text is passed on too.
    body["status"] = Json::array({"CONFIRMED", "APPEARED", "OPEN", "ADDED", "INVITED", "DECLINED"});
    body["name"] = searchText.toStdString();
    body["paging"] = Json::object({{"perPage", 9999}});

    AuthorisedRequest request = AuthorisedRequest::json("POST", jsonToText(body));
    // The answer purpose travels with the request into sendAuthorised, marking this call as a
    // guest search.
    request.purpose = AnswerPurpose::guestSearch;
    const HttpResponse response = co_await sendAuthorised(
        QStringLiteral("searchGuests"), QStringLiteral("apiExtern/events/") + pathSegment(eventId) + QStringLiteral("/visitors/search"),
        std::move(request));
    log(QStringLiteral("searchGuests(): Status: %1, Body: %2").arg(response.statusCode).arg(bodyForLog(response.body)));
    // Success is decided by GuestSearchResult::read alone: the status code is only logged, and the
    // result's items are handed back in the answer's order.
    co_return GuestSearchResult::read(response.body).items;
}

