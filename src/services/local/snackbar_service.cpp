#include "snackbar_service.h"

SnackbarService::SnackbarService()
    : Loggable(QStringLiteral("SnackbarService"))
{
}
