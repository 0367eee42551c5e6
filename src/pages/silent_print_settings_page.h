#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QVariantList>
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
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The orientation select: "false" (portrait) or "true" (landscape).
    Q_PROPERTY(QString orientationValue READ orientationValue NOTIFY settingsChanged)
    // SelectItem list: portrait, landscape.
    Q_PROPERTY(QVariantList orientationItems READ orientationItems CONSTANT)
public:
    explicit SilentPrintSettingsPageState(QObject *parent = nullptr);

    QString title() const;
    QString orientationValue() const;
    QVariantList orientationItems() const;

    // Shows the system's printer picker; the choice keeps the orientation.
    Q_INVOKABLE void pickPrinter();
    // Landscape exactly when the value is "true"; keeps the printer.
    Q_INVOKABLE void onCheckinPrintSelectChanged(const QString &value);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void settingsChanged();
    void titleChanged();

private:
    PrintService &_print;
    SilentPrintModel &_model;
    LocalizationService &_l10n;
    NavigationService &_navigation;
};
