#pragma once

#include "platform/url_opener.h"

#include <QList>

// Opens nothing; keeps every address it was asked to open.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};
