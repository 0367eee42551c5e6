#include "account_selector_button_state.h"

#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/account_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/agency_settings_service.h"
#include "states/agency_model.h"
#include "states/client_card_model.h"
#include "states/search_model.h"

#include <QPointer>

AccountSelectorButtonState::AccountSelectorButtonState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("AccountSelectorButton"))
    , _accounts(getIt<AccountService>())
    , _agency(getIt<AgencyModel>())
    , _agencySettings(getIt<AgencySettingsService>())
    , _search(getIt<SearchModel>())
    , _clientCard(getIt<ClientCardModel>())
    , _navigation(getIt<NavigationService>())
    , _l10n(getIt<LocalizationService>())
{
    connect(&_agency, &AgencyModel::accountIdChanged, this, &AccountSelectorButtonState::labelChanged);
    connect(&_agency, &AgencyModel::agencyNameChanged, this, &AccountSelectorButtonState::labelChanged);
    connect(&_l10n, &LocalizationService::tableChanged, this, &AccountSelectorButtonState::labelChanged);
    // The stored choice may still be loading: once it is there, an empty id asks the server.
    connect(&_agency, &AgencyModel::accountIdChanged, this, &AccountSelectorButtonState::loadIfNoAccount);
    loadIfNoAccount();
}

QString AccountSelectorButtonState::label() const
{
    return _agency.accountId().isEmpty() ? _l10n.translate(QStringLiteral("MENU.SELECT_ACCOUNT_BUTTON")) : _agency.agencyName();
}

void AccountSelectorButtonState::loadIfNoAccount()
{
    if (_agency.accountId().isEmpty() && !_loading)
        startDetached(QStringLiteral("loadCurrentAccount"), loadCurrentAccount());
}

QCoro::Task<void> AccountSelectorButtonState::loadCurrentAccount()
{
    QPointer<AccountSelectorButtonState> self(this);
    log(QStringLiteral("loadCurrentAccount()"));
    _loading = true;
    AccountService &accounts = _accounts;
    const std::optional<UserInfo> user = co_await accounts.getCurrentAccount();
    if (!self)
        co_return;
    const QString id = user ? user->currentAccount.id : QString();
    const QString name = user ? user->currentAccount.agency.displayName : QString();
    // Events belong to one account: they go when an account is set, not each time the button is
    // drawn while the server names none (the client-card event would be lost by looking).
    if (!id.isEmpty()) {
        _search.setEventId(QString());
        _search.setEventName(QString());
        _clientCard.setEventName(QString());
        _clientCard.setEventId(QString());
    }
    _agency.setAccountId(id);
    _agency.setAgencyName(name);
    log(QStringLiteral("saveAgencySettings()"));
    startDetached(QStringLiteral("saveAgencySettings"), _agencySettings.setAgencySettings({id, name}));
    // Stays set when the server names no account either: one question per drawing is enough.
    _loading = id.isEmpty();
}

void AccountSelectorButtonState::onPressed()
{
    _navigation.navigateToNamedRoute(QStringLiteral("/account-selector"), _agency.accountId());
}
