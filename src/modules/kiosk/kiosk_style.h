/*
 * Gives QML, as a singleton, the kiosk's fixed colours, opacities and two card texts. Each getter
 * is static and builds its value again on every call, partly from StyleExtrasStandard and
 * StyleOpacity.
 */
#pragma once

#include "config/style_config.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The kiosk's fixed looks that are no palette colour.
class KioskStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor sheetColor READ sheetColor CONSTANT)
    Q_PROPERTY(QColor keyColor READ keyColor CONSTANT)
    Q_PROPERTY(qreal lockOpacity READ lockOpacity CONSTANT)
    Q_PROPERTY(qreal seatInfoOpacity READ seatInfoOpacity CONSTANT)
    Q_PROPERTY(QString waitingText READ waitingText CONSTANT)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)
public:
    using QObject::QObject;
    static QColor sheetColor() { return StyleExtrasStandard().keypadSheet; }
    // 0.12 × 255 = 30.6, which rounds to an alpha of 31: white keys at about the same 12% opacity
    // as lockOpacity.
    static QColor keyColor() { return QColor(255, 255, 255, qRound(0.12 * 255)); }
    // Guests should hardly see the way out.
    static qreal lockOpacity() { return 0.12; }
    // Seat info uses the shared quiet-text opacity rather than a kiosk-only value.
    static qreal seatInfoOpacity() { return StyleOpacity::quietText; }
    // The cards' fixed German texts.
    static QString waitingText() { return QStringLiteral("Bitte QR-Code scannen"); }
    static QString failureText() { return QStringLiteral("Ups, bitte ruf einen Mitarbeiter"); }
};
