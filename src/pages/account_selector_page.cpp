/*
 * Holds the state behind the account list. On the first componentComplete it fetches the user's
 * accounts once and keeps only those offered on this station; rows are rebuilt on each read from
 * that kept list, filtered by the search text. Every change the view must see (language table,
 * chosen id, search text, loaded accounts) emits the one rowsChanged signal, so rows, emptyText
 * and currentAccountId are reread together. Selecting an account writes it into the agency model,
 * clears the event in the search and client card models, and navigates back at once while the
 * server call runs detached.
 */
#include "account_selector_page.h"

#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/account_service.h"
#include "services/quorvel/localization_service.h"
#include "states/agency_model.h"
#include "states/client_card_model.h"
#include "states/search_model.h"

#include <QPointer>

AccountSelectorPageState::AccountSelectorPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("AccountSelectorPage"))
    , _service(getIt<AccountService>())
    , _agency(getIt<AgencyModel>())
    , _search(getIt<SearchModel>())
    , _clientCard(getIt<ClientCardModel>())
    , _navigation(getIt<NavigationService>())
    , _l10n(getIt<LocalizationService>())
{
    // A language change alters only the "no name" titles and emptyText, so the same rowsChanged
    // makes the view reread them.
    connect(&_l10n, &LocalizationService::tableChanged, this, &AccountSelectorPageState::rowsChanged);
}

void AccountSelectorPageState::componentComplete()
{
    // Accounts are loaded once per page object, even if componentComplete runs again.
    if (_opened)
        return;
    _opened = true;
    startDetached(QStringLiteral("loadAccounts"), loadAccounts());
}

void AccountSelectorPageState::setCurrentAccountId(const QString &id)
{
    if (_currentAccountId == id)
        return;
    _currentAccountId = id;
    Q_EMIT rowsChanged();
}

bool AccountSelectorPageState::passes(const Account &account, const QString &searchText)
{
    if (searchText.isEmpty())
        return true;
    const QString name = account.agency.displayName;
    return !name.isEmpty() && name.toLower().contains(searchText.toLower());
}

QVariantList AccountSelectorPageState::rows() const
{
    QVariantList list;
    for (qsizetype i = 0; i < _accounts.size(); ++i) {
        const Account &account = _accounts[i];
        if (!passes(account, _searchText))
            continue;
        AccountRowView row;
        // The index is the position in _accounts, not in the filtered rows, so selectAccount can
        // index _accounts directly: with accounts A, B, C and a search matching only C, the single
        // row carries index 2.
        row.index = int(i);
        row.title = account.agency.displayName.isEmpty() ? _l10n.translate(QStringLiteral("ACCOUNT.NO_NAME")) : account.agency.displayName;
        row.subtitle = account.agency.internalName;
        // An account without an id cannot be told apart from "none chosen".
        row.chosen = !account.id.isEmpty() && account.id == _currentAccountId;
        list.append(QVariant::fromValue(row));
    }
    return list;
}

QString AccountSelectorPageState::emptyText() const
{
    // Only an empty kept list gives text: a search that filters out every row leaves emptyText
    // empty.
    if (!_accounts.isEmpty())
        return QString();
    return _l10n.translate(_loaded ? QStringLiteral("ACCOUNT.NO_AGENCY_FOUND") : QStringLiteral("FORMS.LOADING"));
}

QCoro::Task<void> AccountSelectorPageState::loadAccounts()
{
    // The guard lets the coroutine see that the page was destroyed while getAccounts was pending;
    // no member is touched before it is checked.
    QPointer<AccountSelectorPageState> self(this);
    log(QStringLiteral("loadAccounts()"));
    AccountService &service = _service;
    const QList<Account> accounts = co_await service.getAccounts();
    if (!self)
        co_return;
    // Clearing first makes a repeated load replace the list rather than append to it.
    _accounts.clear();
    for (const Account &account : accounts)
        if (account.isOfferedOnStation())
            _accounts.append(account);
    _loaded = true;
    Q_EMIT rowsChanged();
}

void AccountSelectorPageState::submitSearch(const QString &text)
{
    _searchText = text;
    Q_EMIT rowsChanged();
}

void AccountSelectorPageState::resetSearch()
{
    _searchText.clear();
    Q_EMIT rowsChanged();
}

void AccountSelectorPageState::selectAccount(int index)
{
    if (index < 0 || index >= _accounts.size())
        return;
    const Account account = _accounts[index];
    log(QStringLiteral("selectAccount(): ") + logValue(account.id));
    // An empty id clears the agency instead, and makes no server call.
    if (!account.id.isEmpty()) {
        log(QStringLiteral("generateRoute(): AccountId is not empty"));
        _agency.setAccountId(account.id);
        _agency.setAgencyName(account.agency.displayName.isEmpty() ? _l10n.translate(QStringLiteral("ACCOUNT.NO_NAME"))
                                                                   : account.agency.displayName);
        // Runs detached: the navigation below happens without waiting for the server's answer.
        startDetached(QStringLiteral("setAccount"), _service.setAccount(account.id));
    } else {
        log(QStringLiteral("generateRoute(): AccountId is empty"));
        _agency.setAccountId(QString());
        _agency.setAgencyName(QString());
    }
    // Events belong to one account.
    _search.setEventId(QString());
    _search.setEventName(QString());
    _clientCard.setEventId(QString());
    _clientCard.setEventName(QString());
    _navigation.navigateBack();
}
