#include "scanner_input_service.h"

ScannerInputService::ScannerInputService()
    : Loggable(QStringLiteral("ScannerInputService"))
{
}
