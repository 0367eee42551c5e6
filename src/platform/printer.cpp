/*
 * Converts a Printer to and from a JSON object and into a log line. Writing emits every key, with
 * null for absent texts. Reading fills defaults for missing or null keys but throws TypeError when
 * a present key has the wrong type, so a malformed entry is rejected rather than half-read.
 */
#include "printer.h"

#include "base/exceptions.h"
#include "base/log_text.h"

namespace {
Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

std::optional<QString> readText(const Json &object, const char *key)
{
    auto it = object.find(key);
    // Missing and null count alike: both give no value, and the caller's default applies.
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw TypeError(QStringLiteral("Printer: \"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> readFlag(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw TypeError(QStringLiteral("Printer: \"%1\" is not a yes/no value").arg(QLatin1String(key)));
    return it->get<bool>();
}
} // namespace

Json Printer::toJson() const
{
    Json json = Json::object();
    json["url"] = url.toStdString();
    json["name"] = name.toStdString();
    json["model"] = optionalText(model);
    json["location"] = optionalText(location);
    json["comment"] = optionalText(comment);
    json["default"] = isDefault;
    json["available"] = available;
    return json;
}

Printer Printer::fromJson(const Json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("Printer: not an object"));
    Printer printer;
    printer.url = readText(json, "url").value_or(QString());
    // The url is read first so that a missing name can fall back to it; with neither present, both
    // end up empty.
    printer.name = readText(json, "name").value_or(printer.url);
    printer.model = readText(json, "model");
    printer.location = readText(json, "location");
    printer.comment = readText(json, "comment");
    printer.isDefault = readFlag(json, "default").value_or(false);
    // A printer with no "available" key is taken as available, matching the field's default.
    printer.available = readFlag(json, "available").value_or(true);
    return printer;
}

QString Printer::toString() const
{
    return QStringLiteral("Printer(url: %1, name: %2, model: %3, location: %4, comment: %5, default: %6, available: %7)")
        .arg(url, name, model.value_or(QStringLiteral("null")), location.value_or(QStringLiteral("null")),
             comment.value_or(QStringLiteral("null")), boolText(isDefault), boolText(available));
}
