/*
 * Constructs the kiosk service with its logging tag; there is nothing else to it.
 */
#include "kiosk_service.h"

KioskService::KioskService()
    : Loggable(QStringLiteral("KioskService"))
{
}
