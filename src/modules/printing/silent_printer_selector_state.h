#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LocalizationService;
class SilentPrintModel;

// What the silent printer button shows: the chosen printer's name, or the translated call to
// choose one; and the help text. Follows the shared silent print settings.
class SilentPrinterSelectorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool hasPrinter READ hasPrinter NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)
public:
    explicit SilentPrinterSelectorState(QObject *parent = nullptr);

    QString label() const;
    bool hasPrinter() const;
    // "SETTINGS.SILENT_PRINT_INFO" as translated; the help sheet breaks its lines at backslash-n.
    QString helpText() const;

Q_SIGNALS:
    void changed();

private:
    SilentPrintModel &_model;
    LocalizationService &_l10n;
};
