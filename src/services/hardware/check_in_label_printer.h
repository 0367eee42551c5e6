#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class DocumentPrinter;
class DomainService;
class ScannerSettingsService;

// The guest's name tag after a check-in, for every screen that checks guests in (the door, the
// kiosk, the guest's details): the label address of the result, on the server in use, printed the
// way the print settings say. Logs under the screen's tag; a child of the screen, so nothing is
// printed by a screen that is gone.
class CheckInLabelPrinter : public QObject, private Loggable
{
    Q_OBJECT
public:
    // useAuth: the screen's label addresses need the sign-in (the guest's details), or are public
    // label addresses that need none (a scan's result).
    CheckInLabelPrinter(QString screenTag, bool useAuth, QObject *screen);

    // Prints the label when the check-in print mode says so and there is a label.
    QCoro::Task<void> autoPrint(QString labelPath);
    // Prints the label now; nothing without a label path. Returns once the print has started.
    QCoro::Task<void> printNameBadge(QString labelPath);
    // autoPrint() for a check-in whose screen is gone meanwhile: the guest is checked in on the
    // server, so the badge still prints.
    static QCoro::Task<void> autoPrintAfterScreen(QString screenTag, bool useAuth, QString labelPath);

private:
    ScannerSettingsService &_settings;
    DomainService &_domains;
    DocumentPrinter &_print;
    bool _useAuth;
};
