#include "guest_service.h"

#include "di/locator.h"
#include "base/codecs.h"
#include "services/local/auth_token_service.h"

GuestService::GuestService()
    : ApiService(QStringLiteral("GuestService"))
    , _tokens(getIt<AuthTokenService>())
{
}

QCoro::Task<QList<Guest>> GuestService::searchGuests(QString eventId, QString searchText)
{
    log(QStringLiteral("searchGuests(): eventId: ") + eventId + QStringLiteral(", name: ") + searchText);
    const QString url = co_await serverAddress(QStringLiteral("apiExtern/events/") + pathSegment(eventId) + QStringLiteral("/visitors/search"));
    const AuthToken token = co_await _tokens.getAuthToken();

    Json body = Json::object();
    body["status"] = Json::array({"CONFIRMED", "APPEARED", "OPEN", "ADDED", "INVITED", "DECLINED"});
    body["name"] = searchText.toStdString();
    body["paging"] = Json::object({{"perPage", 9999}});

    const HttpResponse response =
        co_await send(QStringLiteral("searchGuests"), HttpRequest::withText("POST", url, bearerHeaders(token.accessToken), jsonToText(body)));
    log(QStringLiteral("searchGuests(): Status: %1, Body: %2").arg(response.statusCode).arg(bodyForLog(response.body)));
    co_return GuestSearchResult::read(response.body).items;
}

