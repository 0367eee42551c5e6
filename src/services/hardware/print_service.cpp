#include "print_service.h"

PrintService::PrintService()
    : Loggable(QStringLiteral("PrintService"))
{
}
