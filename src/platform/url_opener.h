#pragma once

#include <QUrl>

// Opens a web address outside the station, in the system's web browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when the system could not hand the address on.
    virtual bool openUrl(const QUrl &url) = 0;
};
