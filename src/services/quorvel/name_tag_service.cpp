#include "name_tag_service.h"

#include "services/quorvel/check_in_api_service.h"

NameTagService::NameTagService()
    : ApiService(QStringLiteral("NameTagService"))
{
}

QCoro::Task<QString> NameTagService::getNameTagsUrl(QString visitorId, bool isMainGuest, bool isEscort, qint64 escortNumber)
{
    log(QStringLiteral("getNameTagsUrl(): code: %1, mainGuest: %2, escort: %3, escortNr: %4")
            .arg(visitorId, isMainGuest ? QStringLiteral("true") : QStringLiteral("false"),
                 isEscort ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(escortNumber));
    QString url = co_await serverAddress(QStringLiteral("proxy/api/labels/visitorLabel/") + pathSegment(visitorId));
    if (isMainGuest)
        url += QStringLiteral("?type=main");
    else if (isEscort)
        url += QStringLiteral("?type=escort&escort=") + QString::number(escortNumber);
    log(QStringLiteral("getNameTagsUrl(): ") + url);
    co_return url;
}
