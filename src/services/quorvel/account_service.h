#pragma once

#include "entities/quorvel/account/account.h"
#include "services/local/logging_service.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class AccountApiService;
class AgencySettingsService;
class ClientCardSettingsService;
class LocalizationService;
class SnackbarService;

// Account list and selection. None of the operations fails: failures end in a notice and a
// fallback.
class AccountService : private Loggable
{
public:
    AccountService();

    // In server order, hidden roles included (the selector filters them); empty on any failure.
    QCoro::Task<QList<Account>> getAccounts();
    // Selects the account on the server; on success stores the server's current account as the
    // agency settings and empties the client card settings.
    QCoro::Task<void> setAccount(QString accountId);
    QCoro::Task<std::optional<UserInfo>> getCurrentAccount();

private:
    AccountApiService &_api;
    SnackbarService &_snackbar;
    AgencySettingsService &_agencySettings;
    ClientCardSettingsService &_clientCardSettings;
    LocalizationService &_l10n;
};
