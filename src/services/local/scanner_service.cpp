#include "scanner_service.h"

ScannerService::ScannerService()
    : Loggable(QStringLiteral("ScannerService"))
{
}
