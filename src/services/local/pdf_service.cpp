#include "pdf_service.h"

PdfService::PdfService()
    : Loggable(QStringLiteral("PdfService"))
{
}
