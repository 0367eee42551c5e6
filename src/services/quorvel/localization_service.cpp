#include "localization_service.h"

LocalizationService::LocalizationService()
    : Loggable(QStringLiteral("LocalizationService"))
{
}

QString LocalizationService::translate(const QString &key) const
{
    return key;
}
