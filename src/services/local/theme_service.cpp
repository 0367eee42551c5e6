#include "theme_service.h"

ThemeService::ThemeService()
    : Loggable(QStringLiteral("ThemeService"))
{
}
