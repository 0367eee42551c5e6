#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class CredentialStore;
class KioskModel;

// In the kiosk session the station is the machine's only program: after a power cut or a reboot
// it must come back as the kiosk, not as the staff screens. There, and only there, the kiosk's
// PIN is kept beside the sign-in's secrets (the credential store, which in that session only the
// kiosk user can read) once it is chosen, and read back before the first screen is built.
// Everywhere else the PIN stays in memory and a restart ends the kiosk.
class KioskSessionKeeper : public QObject, private Loggable
{
    Q_OBJECT
public:
    static inline const QString pinKey = QStringLiteral("kiosk_pin");

    KioskSessionKeeper(KioskModel &kiosk, CredentialStore &credentials, QObject *parent = nullptr);

    // A kept PIN turns the kiosk on (before the router is made, which then opens it); from then
    // on every PIN chosen is kept. Returns whether a kept PIN was found.
    QCoro::Task<bool> restore();

private:
    QCoro::Task<void> keep(QString pin);

    KioskModel &_kiosk;
    CredentialStore &_credentials;
};
