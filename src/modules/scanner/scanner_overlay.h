#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Which result overlay a scanning screen has up. One value instead of a flag per overlay, so two
// can never be up at once; `None` is the short pause while one collapses before the next rises.
// The check-in page, the kiosk and the card writer share it.
namespace ScannerOverlay {
Q_NAMESPACE
QML_ELEMENT
enum class Kind { None, Default, Success, Failure, Signature };
Q_ENUM_NS(Kind)
} // namespace ScannerOverlay
