#include "name_tag_service.h"

NameTagService::NameTagService()
    : Loggable(QStringLiteral("NameTagService"))
{
}
