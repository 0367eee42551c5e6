/*
 * Reads agreements from JSON and writes the station's answers back out, both as request JSON and
 * as log text. agreementStatusName is the one place a status becomes text, and toJson and
 * toLogText both use it, so the two always show the same name.
 */
#include "agreement.h"

#include "entities/quorvel/json_fields.h"

Agreement Agreement::fromJson(const Json &json)
{
    const JsonFields f(json, "Agreement");
    Agreement agreement;
    agreement.id = f.text("id");
    f.text("logicType");
    agreement.displayName = f.text("displayName");
    agreement.description = f.text("description");
    agreement.appearance = f.text("appearance");
    agreement.sortOrder = f.integer("sortOrder");
    return agreement;
}

QString agreementStatusName(AgreementStatus status)
{
    // There are only two statuses, so anything other than CONFIRMED is written as DECLINED.
    return status == AgreementStatus::CONFIRMED ? QStringLiteral("CONFIRMED") : QStringLiteral("DECLINED");
}

Json AgreementResult::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["status"] = agreementStatusName(status).toStdString();
    json["signature"] = signature ? Json(signature->toStdString()) : Json(nullptr);
    return json;
}

QString AgreementResult::toLogText() const
{
    return QStringLiteral("Agreement(") + id + QStringLiteral(", ") + agreementStatusName(status) + QLatin1Char(')');
}
