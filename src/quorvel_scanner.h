#pragma once

#include <QString>

class QQmlApplicationEngine;

// The root of the user interface.
namespace QuorvelScanner {
inline const QString tag = QStringLiteral("QuorvelScanner");
inline const QString mainQml = QStringLiteral("qrc:/QuorvelCheckin/Main.qml");

// Loads the root window; false when the QML could not be created.
bool load(QQmlApplicationEngine &engine);
} // namespace QuorvelScanner
