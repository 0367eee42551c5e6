#pragma once

#include "services/quorvel/api_service.h"

// Addresses of name tag documents. Sends nothing itself.
class NameTagService : public ApiService
{
public:
    NameTagService();

    // "?type=main" for the main guest, "?type=escort&escort=<n>" for an escort, no query for the
    // name tags of the whole party.
    QCoro::Task<QString> getNameTagsUrl(QString visitorId, DocumentPerson person);
};
