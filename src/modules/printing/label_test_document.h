#pragma once

#include "platform/label_printer_driver.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A one-page PDF the size of the label: a frame along the edge, a QR code and what the printer is
// set to, so one print shows whether size, orientation and cutting are right and whether codes
// come out sharp enough to scan. Endless tape gets a 40 mm long page; landscape turns the page.
QByteArray labelTestDocument(const LabelMedia &media, bool landscape, const QString &modelName, const QString &address,
                             const QDateTime &when);
