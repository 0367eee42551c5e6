/*
 * Wraps the account requests in error handling. Each answer is checked for status 200 and decoded
 * into accounts or user info, and any exception ends in a log line, a translated error notice and
 * a fallback value. setAccount chains four steps in this order: the selection request, a fresh
 * read of the current account, and two settings writes.
 */
#include "account_service.h"

#include "di/locator.h"
#include "base/codecs.h"
#include "base/exceptions.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/account_api_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/agency_settings_service.h"
#include "services/settings/client_card_settings_service.h"

AccountService::AccountService()
    : Loggable(QStringLiteral("AccountService"))
    , _api(getIt<AccountApiService>())
    , _snackbar(getIt<SnackbarService>())
    , _agencySettings(getIt<AgencySettingsService>())
    , _clientCardSettings(getIt<ClientCardSettingsService>())
    , _l10n(getIt<LocalizationService>())
{
}

QCoro::Task<QList<Account>> AccountService::getAccounts()
{
    log(QStringLiteral("getAccounts()"));
    try {
        const HttpResponse response = co_await _api.getAccounts();
        // A non-200 status returns an empty list quietly; only exceptions, such as a failed
        // request or a body that does not decode, show the notice.
        if (response.statusCode != 200)
            co_return {};
        const Json body = decodeJsonBody(response.body);
        // An object or any other non-list body is turned into an exception, so it takes the same
        // notice path as a failed request.
        if (!body.is_array())
            throw TypeError(QStringLiteral("accounts: expected list, got %1").arg(QLatin1String(body.type_name())));
        QList<Account> accounts;
        for (const Json &item : body)
            accounts.append(Account::fromJson(item));
        co_return accounts;
    } catch (const std::exception &e) {
        // A record of the wrong shape is caught here too: the selector only needs an empty list.
        logError(QStringLiteral("getAccounts(): Error: Failed to get accounts!"));
        logError(QStringLiteral("getAccounts(): Ex: ") + exceptionText(e));
        _snackbar.showSnackBar(_l10n.translate(QStringLiteral("ACCOUNT.ERROR.NOT_LOADING")), true);
        co_return {};
    }
}

QCoro::Task<std::optional<UserInfo>> AccountService::getCurrentAccount()
{
    log(QStringLiteral("getCurrentAccount()"));
    try {
        const HttpResponse response = co_await _api.getCurrentAccount();
        // As in getAccounts, a non-200 status gives no notice, only the empty result.
        if (response.statusCode != 200)
            co_return std::nullopt;
        co_return UserInfo::fromJson(decodeJsonBody(response.body));
    } catch (const std::exception &e) {
        logError(QStringLiteral("getCurrentAccount(): Error: Failed to get UserInfo!"));
        logError(QStringLiteral("getCurrentAccount(): Ex: ") + exceptionText(e));
        _snackbar.showSnackBar(_l10n.translate(QStringLiteral("ACCOUNT.ERROR.NOT_LOADING_CURRENT")), true);
        co_return std::nullopt;
    }
}

QCoro::Task<void> AccountService::setAccount(QString accountId)
{
    log(QStringLiteral("setAccount(): ") + logValue(accountId));
    try {
        const HttpResponse response = co_await _api.setAccount(accountId);
        // Thrown only to reach the catch below, so a refused switch shows the same notice as a
        // failed request and nothing is stored.
        if (response.statusCode != 200)
            throw StationException(QStringLiteral("Accountwechsel war nicht erfolgreich. Status: ")
                                   + QString::number(response.statusCode));
        // If this read fails, it shows its own notice and returns nothing; the switch still goes
        // on and stores default agency settings.
        const std::optional<UserInfo> user = co_await getCurrentAccount();
        // Default-constructed, so without a current account the stored agency settings are reset
        // to their defaults rather than left as they were.
        AgencySettings agency;
        if (user) {
            agency.accountId = user->currentAccount.id;
            agency.agencyName = user->currentAccount.agency.displayName;
        }
        // The store's copy changes at once; awaiting these costs nothing and keeps their
        // failures (there are none today) from vanishing.
        co_await _agencySettings.setAgencySettings(agency);
        // The attribution event belongs to the old account. (A named local: GCC 12 mishandles
        // brace-initialised temporaries inside co_await expressions.)
        const ClientCardSettings noEvent;
        // Written after the agency settings; if that earlier write throws, this one is skipped and
        // the old event stays.
        co_await _clientCardSettings.setClientCardSettings(noEvent);
    } catch (const std::exception &e) {
        logError(QStringLiteral("setAccount(): Error: Failed to switch account!"));
        logError(QStringLiteral("setAccount(): Ex: ") + exceptionText(e));
        _snackbar.showSnackBar(_l10n.translate(QStringLiteral("ACCOUNT.ERROR.COULD_NOT_SWITCH")), true);
    }
}
