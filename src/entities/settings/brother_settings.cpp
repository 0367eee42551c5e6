/*
 * Converts the label printer settings to and from a JSON object and decides whether they describe
 * a network printer that can be used. textAt treats a missing key or null as no text and throws
 * TypeError for any other non-text value. byName maps a text to an enumeration by its position in
 * a name array. fromJson starts from the given defaults and overwrites each key that is present,
 * and matchModel resolves the stored model text against the driver's list.
 */
#include "brother_settings.h"

#include <algorithm>

#include "base/exceptions.h"

namespace {
std::optional<QString> textAt(const Json &json, const char *key)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw TypeError(QStringLiteral("BrotherSettings: \"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

// Position i in names becomes enumerator i, so each array must follow its enumeration's
// declaration order. For example, "NET" is at index 2 and gives LabelPort value 2. No text, or a
// name that is not listed, gives the fallback.
template<typename E, std::size_t N>
E byName(const std::optional<QString> &text, const std::array<const char *, N> &names, E fallback)
{
    if (text)
        for (std::size_t i = 0; i < N; ++i)
            if (*text == QLatin1String(names[i]))
                return static_cast<E>(i);
    return fallback;
}
} // namespace

Json BrotherSettings::toJson() const
{
    Json json = Json::object();
    json["model"] = model.displayName().toStdString();
    json["connectionTyp"] = labelPortName(connectionTyp).toStdString();
    // With no address the key is written as JSON null, and fromJson reads that back as no address.
    json["printerAddress"] = printerAddress ? Json(printerAddress->toStdString()) : Json(nullptr);
    json["printMode"] = labelPrintModeName(printMode).toStdString();
    json["autoCut"] = autoCut;
    json["alignment"] = labelAlignName(alignment).toStdString();
    json["orientation"] = labelOrientationName(orientation).toStdString();
    json["paperFormatId"] = paperFormatId.toStdString();
    return json;
}

bool BrotherSettings::usableNetworkPrinter(const LabelPrinterDriver &driver) const
{
    // An address of only spaces trims to empty and counts as none.
    if (connectionTyp != LabelPort::NET || printerAddress.value_or(QString()).trimmed().isEmpty())
        return false;
    bool ok = false;
    // The paper format must parse as an integer, for example " 14 " gives 14, and "abc" is
    // rejected. Some label the driver lists for this model must then have that index.
    const int index = paperFormatId.trimmed().toInt(&ok);
    if (!ok)
        return false;
    const QList<LabelMedia> labels = driver.labels(model);
    return std::any_of(labels.begin(), labels.end(), [index](const LabelMedia &media) { return media.index == index; });
}

LabelPrinterModel BrotherSettings::matchModel(const QString &stored, const QList<LabelPrinterModel> &models)
{
    QString text = stored;
    // For example, "Brother QL-820NWB" has "Brother" at 0, and skipping 7 characters and trimming
    // leaves "QL-820NWB". A text without "Brother" is matched as it stands.
    const int brand = text.indexOf(QLatin1String("Brother"));
    if (brand >= 0)
        text = text.mid(brand + 7).trimmed();
    // The first model whose display name begins the text wins, so the order of models decides
    // between names that begin the same way.
    for (const LabelPrinterModel &model : models)
        if (text.startsWith(model.displayName()))
            return model;
    // When no name matches, a listed model named UNSUPPORTED is preferred over the built-in
    // unsupported model.
    for (const LabelPrinterModel &model : models)
        if (model.name == QLatin1String("UNSUPPORTED"))
            return model;
    return LabelPrinterModel::unsupported();
}

BrotherSettings BrotherSettings::fromJson(const Json &json, const QList<LabelPrinterModel> &models,
                                          const BrotherSettings &defaults)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("BrotherSettings: not an object"));
    BrotherSettings settings = defaults;
    if (const auto model = textAt(json, "model"))
        settings.model = matchModel(*model, models);
    // A key that is present but null counts as present: it gives the fallback BLUETOOTH here, not
    // the default passed in.
    if (json.contains("connectionTyp"))
        settings.connectionTyp = byName(textAt(json, "connectionTyp"),
                                        std::array<const char *, 5>{"USB", "BLUETOOTH", "NET", "BLE", "FILE"}, LabelPort::BLUETOOTH);
    // A null here clears any default address.
    if (json.contains("printerAddress"))
        settings.printerAddress = textAt(json, "printerAddress");
    if (json.contains("printMode"))
        settings.printMode = byName(textAt(json, "printMode"),
                                    std::array<const char *, 4>{"ORIGINAL", "FIT_TO_PAGE", "SCALE", "FIT_TO_PAPER"},
                                    LabelPrintMode::FIT_TO_PAPER);
    // A null autoCut keeps the default, while any other non-boolean value throws.
    if (auto it = json.find("autoCut"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw TypeError(QStringLiteral("BrotherSettings: \"autoCut\" is not a yes/no value"));
        settings.autoCut = it->get<bool>();
    }
    if (json.contains("alignment"))
        settings.alignment = byName(textAt(json, "alignment"), std::array<const char *, 3>{"LEFT", "CENTER", "RIGHT"},
                                    LabelAlign::CENTER);
    if (json.contains("orientation"))
        settings.orientation = textAt(json, "orientation") == QStringLiteral("LANDSCAPE") ? LabelOrientation::LANDSCAPE
                                                                                           : LabelOrientation::PORTRAIT;
    if (json.contains("paperFormatId"))
        settings.paperFormatId = textAt(json, "paperFormatId").value_or(QString());
    return settings;
}
