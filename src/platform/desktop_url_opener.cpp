/*
 * Hands the URL to QDesktopServices and passes on whether it could be opened.
 */
#include "desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
