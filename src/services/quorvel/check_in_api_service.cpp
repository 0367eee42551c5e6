/*
 * Builds the JSON bodies of the check-in requests and posts each one through the inherited
 * authorised sender, together with a separate text for the log. Each public request logs its
 * arguments and builds its body, using a static builder or, for tickets, inline code. It then
 * hands the body and a log text to post, which turns the body into text and sends it as a POST.
 * Only the check-in-and-out request logs something other than what it sends: signature images are
 * replaced by their length before logging.
 */
#include "check_in_api_service.h"

#include <QDateTime>

namespace {
// Common prefix of every request path here; each operation appends either checkinInfos or the
// visitor's segment followed by /checkInOut.
const QString visitorsPath = QStringLiteral("apiExtern/events/visitors/");

// Signatures are images of a person's handwriting: they go to the server, not into the log.
Json withoutSignatures(Json body)
{
    // The body is taken by value, so the copy that is sent keeps its signatures. Only agreements
    // that are objects holding a text signature are changed; anything else passes unchanged. A
    // 3000-character signature logs as "<3000 characters>".
    if (body.contains("agreements") && body["agreements"].is_array())
        for (Json &agreement : body["agreements"])
            if (agreement.is_object() && agreement.contains("signature") && agreement["signature"].is_string())
                agreement["signature"] = "<" + std::to_string(agreement["signature"].get_ref<const std::string &>().size()) + " characters>";
    return body;
}
} // namespace

CheckInApiService::CheckInApiService()
    : ApiService(QStringLiteral("CheckInApiService"), SignIn::Sent)
{
}

Json CheckInApiService::visitorInfoBody(const QString &qrData, const QString &eventId)
{
    Json body = Json::object();
    // The scanned text is sent as Base64 of its UTF-8 bytes, so any characters survive the trip;
    // for example "AB" becomes "QUI=".
    body["data"] = qrData.toUtf8().toBase64().toStdString();
    body["eventId"] = eventId.toStdString();
    return body;
}

Json CheckInApiService::checkInOutBody(const CheckInOutList &list, bool autoCheckout,
                                       const std::optional<QList<AgreementResult>> &agreements,
                                       const std::optional<QString> &checkinId, qint64 checkinDateMs)
{
    // The date comes in as a parameter instead of being read here, so the builder's output depends
    // only on its arguments; origin, printLabels and the empty internalNote are the same in every
    // body.
    Json body = Json::object();
    body["origin"] = "app";
    body["printLabels"] = true;
    body["internalNote"] = "";
    body["checkinDate"] = checkinDateMs;
    // Both guest lists are always present, as [] when nobody is listed in that direction.
    body["checkinGuests"] = Json::array();
    for (const CheckInOutGuest &guest : list.checkinGuests)
        body["checkinGuests"].push_back(guest.toJson());
    body["checkoutGuests"] = Json::array();
    for (const CheckInOutGuest &guest : list.checkoutGuests)
        body["checkoutGuests"].push_back(guest.toJson());
    body["autoCheckout"] = autoCheckout;
    if (agreements) {
        body["agreements"] = Json::array();
        for (const AgreementResult &agreement : *agreements)
            body["agreements"].push_back(agreement.toJson());
    } else {
        // Absent agreements become null, while a present but empty list becomes [], so the two
        // cases stay distinct in the body.
        body["agreements"] = nullptr;
    }
    // An absent check-in id is sent as an explicit null rather than leaving the key out.
    body["checkinId"] = checkinId ? Json(checkinId->toStdString()) : Json(nullptr);
    return body;
}

QCoro::Task<HttpResponse> CheckInApiService::post(QString operation, QString path, Json body, QString bodyForLog)
{
    // The log text travels apart from the body, which lets a caller log a trimmed copy while the
    // full body is sent.
    AuthorisedRequest request = AuthorisedRequest::json("POST", jsonToText(body), std::move(bodyForLog));
    co_return co_await sendAuthorised(std::move(operation), std::move(path), std::move(request));
}

QCoro::Task<HttpResponse> CheckInApiService::requestVisitorInfoFromQrData(QString qrData, QString eventId)
{
    log(QStringLiteral("requestVisitorInfoFromQrData(): qrData: ") + logValue(qrData) + QStringLiteral(", eventId: ") + logValue(eventId));
    const Json body = visitorInfoBody(qrData, eventId);
    co_return co_await post(QStringLiteral("requestVisitorInfoFromQrData"), visitorsPath + QStringLiteral("checkinInfos"), body,
                            jsonToText(body));
}

QCoro::Task<HttpResponse> CheckInApiService::checkInOutVisitor(QString visitorId, CheckInOutList list, bool autoCheckout,
                                                               std::optional<QList<AgreementResult>> agreements,
                                                               std::optional<QString> checkinId)
{
    log(QStringLiteral("checkInOutVisitor(): visitorId: %1, checkin: %2, checkout: %3, autoCheckout: %4, agreements: %5, checkinId: %6")
            .arg(logValue(visitorId))
            .arg(list.checkinGuests.size())
            .arg(list.checkoutGuests.size())
            .arg(boolText(autoCheckout))
            .arg(agreements ? QString::number(agreements->size()) : QStringLiteral("null"))
            .arg(checkinId ? logValue(*checkinId) : QStringLiteral("null")));
    // The check-in date is the station's clock at the moment the body is built, in milliseconds
    // since the epoch.
    const Json body = checkInOutBody(list, autoCheckout, agreements, checkinId, QDateTime::currentMSecsSinceEpoch());
    // The full body, signatures included, is sent; only the logged copy has them replaced by their
    // length.
    co_return co_await post(QStringLiteral("checkInOutVisitor"), visitorsPath + pathSegment(visitorId) + QStringLiteral("/checkInOut"),
                            body, jsonToText(withoutSignatures(body)));
}

QCoro::Task<HttpResponse> CheckInApiService::checkInTicket(QString visitorId, QString ticketId)
{
    log(QStringLiteral("checkInTicket(): visitorId: ") + logValue(visitorId) + QStringLiteral(", ticketId: ") + logValue(ticketId));
    // The ticket body is built inline from a fixed check-in type and the ticket id, and goes to
    // the same checkInOut path as checkInOutVisitor.
    Json body = Json::object();
    body["checkInType"] = "TICKET";
    body["ticketId"] = ticketId.toStdString();
    co_return co_await post(QStringLiteral("checkInTicket"), visitorsPath + pathSegment(visitorId) + QStringLiteral("/checkInOut"), body,
                            jsonToText(body));
}
