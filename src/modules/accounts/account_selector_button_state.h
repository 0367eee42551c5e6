#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AccountService;
class AgencyModel;
class AgencySettingsService;
class ClientCardModel;
class LocalizationService;
class NavigationService;
class SearchModel;

// The menu's account control: the agency worked for, a way to the account selector, and, while
// no account is known yet, the server's current account fetched and stored.
class AccountSelectorButtonState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // The agency's name, or the "choose an account" text while no account is set.
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
public:
    explicit AccountSelectorButtonState(QObject *parent = nullptr);

    QString label() const;

    QCoro::Task<void> loadCurrentAccount();
    Q_INVOKABLE void onPressed();

Q_SIGNALS:
    void labelChanged();

private:
    // Asks the server once the control is drawn without an account.
    void loadIfNoAccount();

    AccountService &_accounts;
    AgencyModel &_agency;
    AgencySettingsService &_agencySettings;
    SearchModel &_search;
    ClientCardModel &_clientCard;
    NavigationService &_navigation;
    LocalizationService &_l10n;
    bool _loading = false;
};
