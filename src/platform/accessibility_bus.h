#pragma once

#include <QString>
#include <functional>

// Whether screen readers can reach the station. Qt joins the desktop's accessibility bus (AT-SPI)
// by itself, also when a screen reader starts later, and does without it silently. This asks the
// session bus for the accessibility bus's address without blocking, and hands `done` the reason
// when screen readers cannot reach the station (empty when they can).
void checkAccessibilityBus(std::function<void(const QString &problem)> done);
