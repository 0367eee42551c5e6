/*
 * Keeps the kiosk PIN in the credential store so the station comes back as the kiosk after a
 * restart. restore() reads the kept PIN and turns the kiosk on with it when the PIN has 4 to 12
 * digits. From then on, each PIN the model takes while the kiosk is enabled is written back
 * through a detached keep().
 */
#include "kiosk_session_keeper.h"

#include "platform/credential_store.h"
#include "states/kiosk_model.h"

namespace {
bool isPin(const QString &text)
{
    // Example: "1234" passes, while "123", a 13-digit text and "12a4" fail.
    if (text.size() < 4 || text.size() > 12)
        return false;
    for (const QChar c : text) {
        // Only ASCII digits count, so digits from other scripts are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

KioskSessionKeeper::KioskSessionKeeper(KioskModel &kiosk, CredentialStore &credentials, QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("KioskSessionKeeper"))
    , _kiosk(kiosk)
    , _credentials(credentials)
{
}

QCoro::Task<bool> KioskSessionKeeper::restore()
{
    const std::optional<QString> kept = co_await _credentials.read(pinKey);
    bool found = false;
    if (kept && isPin(*kept)) {
        log(QStringLiteral("restore(): a kiosk PIN is kept: the station opens as the kiosk"));
        _kiosk.setPin(*kept);
        _kiosk.setEnabled(true);
        found = true;
    } else if (kept) {
        logError(QStringLiteral("restore(): Error: the kept kiosk PIN is no PIN of 4 to 12 digits; ignored"));
    } else {
        log(QStringLiteral("restore(): no kiosk PIN kept yet"));
    }
    // Connected only after the restore, so setting the kept PIN is not written straight back. The
    // connection is made whatever was found, so a PIN chosen later is kept too.
    connect(&_kiosk, &KioskModel::pinChanged, this, [this] {
        // A PIN set while the kiosk is off, or not of 4 to 12 digits, is not kept. Enabling the
        // kiosk alone writes nothing.
        if (_kiosk.enabled() && isPin(_kiosk.pin()))
            startDetached(QStringLiteral("keep"), keep(_kiosk.pin()));
    });
    co_return found;
}

QCoro::Task<void> KioskSessionKeeper::keep(QString pin)
{
    co_await _credentials.write(pinKey, pin);
    // The write is awaited first. isPersistent then decides only which line is logged.
    if (_credentials.isPersistent())
        log(QStringLiteral("keep(): the kiosk PIN is kept for the next start"));
    else
        logError(QStringLiteral("keep(): Error: the kiosk PIN cannot be kept; the next start opens the staff screens"));
}
