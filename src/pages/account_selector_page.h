#pragma once

#include "entities/quorvel/account/account.h"
#include "services/local/logging_service.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AccountService;
class AgencyModel;
class ClientCardModel;
class LocalizationService;
class NavigationService;
class SearchModel;

// One row of the account list.
struct AccountRowView
{
    Q_GADGET
    QML_VALUE_TYPE(accountRowView)
    Q_PROPERTY(int index MEMBER index CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(bool chosen MEMBER chosen CONSTANT)
public:
    // Position in the kept list.
    int index = 0;
    // The agency's name, or the "no name" text.
    QString title;
    QString subtitle;
    bool chosen = false;

    bool operator==(const AccountRowView &) const = default;
};
Q_DECLARE_METATYPE(AccountRowView)

// Route "/account-selector": the accounts of the signed-in user (guest-role accounts left out),
// filtered by agency name; a tap selects the account on the server and leaves.
class AccountSelectorPageState : public QObject, public QQmlParserStatus, private Loggable
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The id of the account chosen now (the route's argument).
    Q_PROPERTY(QString currentAccountId READ currentAccountId WRITE setCurrentAccountId NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // Shown only while nothing is kept: loading, or no agency found.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
public:
    explicit AccountSelectorPageState(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString currentAccountId() const { return _currentAccountId; }
    void setCurrentAccountId(const QString &id);
    QVariantList rows() const;
    QString emptyText() const;
    const QList<Account> &accounts() const { return _accounts; }
    QString searchText() const { return _searchText; }

    QCoro::Task<void> loadAccounts();
    // An account passes with an empty search, or when its agency's name contains the text,
    // ignoring case; one without agency name passes only the empty search.
    static bool passes(const Account &account, const QString &searchText);

    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void resetSearch();
    Q_INVOKABLE void selectAccount(int index);

Q_SIGNALS:
    void rowsChanged();

private:
    AccountService &_service;
    AgencyModel &_agency;
    SearchModel &_search;
    ClientCardModel &_clientCard;
    NavigationService &_navigation;
    LocalizationService &_l10n;

    QString _currentAccountId;
    QList<Account> _accounts;
    bool _loaded = false;
    bool _opened = false;
    QString _searchText;
};
