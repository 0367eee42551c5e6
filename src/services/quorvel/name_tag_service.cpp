#include "name_tag_service.h"

NameTagService::NameTagService()
    : ApiService(QStringLiteral("NameTagService"))
{
}

QCoro::Task<QString> NameTagService::getNameTagsUrl(QString visitorId, bool isMainGuest, bool isEscort, qint64 escortNumber)
{
    log(QStringLiteral("getNameTagsUrl(): code: %1, mainGuest: %2, escort: %3, escortNr: %4")
            .arg(visitorId, boolText(isMainGuest), boolText(isEscort))
            .arg(escortNumber));
    const DocumentPerson person{.mainGuest = isMainGuest, .escort = isEscort, .escortNumber = escortNumber};
    const QString url = co_await partyDocumentAddress(QStringLiteral("proxy/api/labels/visitorLabel/"), visitorId, QString(), person);
    log(QStringLiteral("getNameTagsUrl(): ") + url);
    co_return url;
}
