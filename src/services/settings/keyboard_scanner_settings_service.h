#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>

class KeyValueStore;

// How this station treats a hand-held scanner that types as a keyboard. Stored under a key of its
// own, apart from the check-in settings, so their all-or-nothing reading stays as it is.
class KeyboardScannerSettingsService : public QObject, private Loggable
{
    Q_OBJECT
public:
    static inline const QString submitWithoutEnterKey = QStringLiteral("scanner_submit_without_enter");

    KeyboardScannerSettingsService();

    // A burst of keys followed by a short pause counts as a scan, for scanners set up to send no
    // Enter. Off unless the stored text is "true".
    bool submitWithoutEnter() const;
    void setSubmitWithoutEnter(bool on);

Q_SIGNALS:
    void submitWithoutEnterChanged(bool on);

private:
    KeyValueStore &_store;
};
