#pragma once

#include "services/local/logging_service.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Page counts of PDF documents.
class PdfService : private Loggable
{
public:
    PdfService();

    // The "Count" of the document's root page tree. Throws StationException when the file cannot
    // be read or is not a PDF.
    QCoro::Task<int> getPdfPageCount(QString path);
};
