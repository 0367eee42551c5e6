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

QVariantMap Agreement::toVariant() const
{
    QVariantMap map;
    if (id)
        map.insert(QStringLiteral("id"), *id);
    if (displayName)
        map.insert(QStringLiteral("displayName"), *displayName);
    if (description)
        map.insert(QStringLiteral("description"), *description);
    if (appearance)
        map.insert(QStringLiteral("appearance"), *appearance);
    if (sortOrder)
        map.insert(QStringLiteral("sortOrder"), *sortOrder);
    return map;
}

namespace {
std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}
} // namespace

Agreement Agreement::fromVariant(const QVariantMap &map)
{
    Agreement agreement;
    agreement.id = optionalText(map, QStringLiteral("id"));
    agreement.displayName = optionalText(map, QStringLiteral("displayName"));
    agreement.description = optionalText(map, QStringLiteral("description"));
    agreement.appearance = optionalText(map, QStringLiteral("appearance"));
    const QVariant order = map.value(QStringLiteral("sortOrder"));
    if (order.isValid() && !order.isNull())
        agreement.sortOrder = order.toLongLong();
    return agreement;
}

QVariantMap AgreementResult::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("status"), agreementStatusName(status));
    if (signature)
        map.insert(QStringLiteral("signature"), *signature);
    return map;
}

AgreementResult AgreementResult::fromVariant(const QVariantMap &map)
{
    AgreementResult result;
    result.id = map.value(QStringLiteral("id")).toString();
    result.status = map.value(QStringLiteral("status")).toString() == QLatin1String("CONFIRMED") ? AgreementStatus::CONFIRMED
                                                                                                  : AgreementStatus::DECLINED;
    result.signature = optionalText(map, QStringLiteral("signature"));
    return result;
}
