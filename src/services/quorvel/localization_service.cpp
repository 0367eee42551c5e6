#include "localization_service.h"

namespace {
// A member whose whole name is the key wins; otherwise each dot may separate one level.
const Json *lookup(const Json &node, const std::string &key)
{
    if (!node.is_object())
        return nullptr;
    if (auto it = node.find(key); it != node.end() && it->is_string())
        return &*it;
    for (std::size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', dot + 1)) {
        auto it = node.find(key.substr(0, dot));
        if (it == node.end() || !it->is_object())
            continue;
        if (const Json *found = lookup(*it, key.substr(dot + 1)))
            return found;
    }
    return nullptr;
}
} // namespace

LocalizationService::LocalizationService()
    : Loggable(QStringLiteral("LocalizationService"))
{
}

QString LocalizationService::translate(const QString &key) const
{
    if (const Json *value = lookup(_table, key.toStdString()))
        return QString::fromStdString(value->get<std::string>());
    if (!_reportedMissing.contains(key)) {
        _reportedMissing.insert(key);
        log(QStringLiteral("translate(): Warning: key not found: ") + key);
    }
    return key;
}

void LocalizationService::setCurrentTable(const QString &languageCode, Json table)
{
    _currentLanguageCode = languageCode;
    _table = table.is_object() ? std::move(table) : Json::object();
    _reportedMissing.clear();
    Q_EMIT tableChanged();
}
