#pragma once

#include "platform/http_client.h"

#include <QString>
#include <qcoro/qcorotask.h>

// What a screen needs of printing: a document's address in, a print the way the settings say
// out. Screens depend on this alone, so their tests record print requests without the real
// print pipeline.
class DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;

    // Fetches the PDF at `url` (with the access token when `useAuth`) and prints it through the
    // dialogue, the silent printer or the label printer. Reports every outcome as a notice.
    // `document` (AnswerPurpose::labelPdf or ticketPdf) caps the download.
    virtual QCoro::Task<void> printUsingAppSettings(QString url, AnswerPurpose document, bool useAuth = false) = 0;
};
