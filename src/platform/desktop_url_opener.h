#pragma once

#include "platform/url_opener.h"

// The desktop's default browser, through QDesktopServices.
class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};
