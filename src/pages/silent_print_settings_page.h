#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class LocalizationService;
class NavigationService;
class PrintService;
class SilentPrintModel;

// The silent printing screen: which printer, and portrait or landscape. Follows the shared
// silent print settings; every change goes through them (stored and announced there).
class SilentPrintSettingsPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    // The orientation select: "false" (portrait) or "true" (landscape).
    Q_PROPERTY(QString orientationValue READ orientationValue NOTIFY settingsChanged)
    Q_PROPERTY(int orientationIndex READ orientationIndex NOTIFY settingsChanged)
    Q_PROPERTY(QStringList orientationValues READ orientationValues CONSTANT)
    Q_PROPERTY(QStringList orientationLabels READ orientationLabels CONSTANT)
public:
    explicit SilentPrintSettingsPageState(QObject *parent = nullptr);

    QString title() const;
    QString orientationValue() const;
    int orientationIndex() const { return orientationValues().indexOf(orientationValue()); }
    QStringList orientationValues() const { return {QStringLiteral("false"), QStringLiteral("true")}; }
    QStringList orientationLabels() const { return {QStringLiteral("Hochformat"), QStringLiteral("Querformat")}; }

    // Shows the system's printer picker; the choice keeps the orientation.
    Q_INVOKABLE void pickPrinter();
    // Landscape exactly when the value is "true"; keeps the printer.
    Q_INVOKABLE void onCheckinPrintSelectChanged(const QString &value);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void settingsChanged();

private:
    PrintService &_print;
    SilentPrintModel &_model;
    LocalizationService &_l10n;
    NavigationService &_navigation;
};
