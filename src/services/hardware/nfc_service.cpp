#include "nfc_service.h"

NfcService::NfcService()
    : Loggable(QStringLiteral("NfcService"))
{
}
