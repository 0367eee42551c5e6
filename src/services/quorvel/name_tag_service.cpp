/*
 * Builds the address of a visitor's name tag document from the label path, the visitor id and the
 * person, and logs both the request and the result. Nothing is sent.
 */
#include "name_tag_service.h"

#include "base/log_text.h"

NameTagService::NameTagService()
    : ApiService(QStringLiteral("NameTagService"))
{
}

QCoro::Task<QString> NameTagService::getNameTagsUrl(QString visitorId, DocumentPerson person)
{
    // The escort number is logged for every kind of person. Both flags read false for any kind
    // other than mainGuest and escort.
    log(QStringLiteral("getNameTagsUrl(): code: %1, mainGuest: %2, escort: %3, escortNr: %4")
            .arg(logValue(visitorId), boolText(person.kind == DocumentPerson::Kind::mainGuest), boolText(person.kind == DocumentPerson::Kind::escort))
            .arg(person.escortNumber));
    // No suffix follows the visitor id here, whereas the ticket address passes "/invitation".
    const QString url = co_await partyDocumentAddress(QStringLiteral("proxy/api/labels/visitorLabel/"), visitorId, QString(), person);
    log(QStringLiteral("getNameTagsUrl(): ") + logValue(url));
    co_return url;
}
