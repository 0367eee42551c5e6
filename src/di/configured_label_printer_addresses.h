#pragma once

#include <QStringList>

// Where the desktop's label printer driver looks for printers: the printer address of the label
// printer settings in use (none until they are read). Main hands it to setupDesktopPlatform, as
// the platform layer cannot reach the settings itself.
QStringList configuredLabelPrinterAddresses();
