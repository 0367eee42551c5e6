/*
 * Turns a message and two flags into one of three kinds, logs it with a tag for that kind, and
 * emits it to whatever listens; logError only writes a fixed line to the log.
 */
#include "snackbar_service.h"

SnackbarService::SnackbarService()
    : Loggable(QStringLiteral("SnackbarService"))
{
}

// The error flag is checked first, so (true, true) gives Error, (false, true) gives Success and
// (false, false) gives Neutral.
SnackbarService::Kind SnackbarService::kindFor(bool isError, bool isSuccess)
{
    if (isError)
        return Kind::Error;
    return isSuccess ? Kind::Success : Kind::Neutral;
}

void SnackbarService::showSnackBar(const QString &message, bool isError, bool isSuccess)
{
    const Kind kind = kindFor(isError, isSuccess);
    const QString tag = kind == Kind::Error ? QStringLiteral("ErrorPopUp:")
        : kind == Kind::Success             ? QStringLiteral("SuccessPopUp:")
                                            : QStringLiteral("NormalPupUp:");
    log(QStringLiteral("showSnackBar(): ") + tag + QLatin1Char(' ') + logValue(message));
    Q_EMIT snackBarRequested(message, kind);
}

void SnackbarService::logError()
{
    Loggable::logError(QStringLiteral("Fehler beim Drucken!"));
}
