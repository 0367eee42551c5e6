#pragma once

#include "services/local/logging_service.h"

#include <QObject>

// Short notices at the top of the screen. The service logs each notice and hands it to the
// notice bar of the current navigator; with no navigator attached the notice is dropped.
class SnackbarService : public QObject, private Loggable
{
    Q_OBJECT
public:
    enum class Kind { Neutral, Success, Error };
    Q_ENUM(Kind)

    SnackbarService();

    // Error wins over success; neither flag gives a neutral (grey) notice.
    void showSnackBar(const QString &message, bool isError = false, bool isSuccess = false);
    // The print service's failure line; shows nothing.
    void logError();

    static Kind kindFor(bool isError, bool isSuccess);

Q_SIGNALS:
    // Received by the notice bar of the navigator that is shown.
    void snackBarRequested(const QString &message, SnackbarService::Kind kind);
};
