#pragma once

#include "modules/forms/select_item.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AuthService;
class DomainService;
class FirebaseService;
class LocalizationService;
class NavigationService;
class NfcFacility;
class NfcService;
class ScannerSettingsService;
class SnackbarService;
class UrlOpener;

// Everything around the door: settings, the server's web app, the client card writer (while a
// card reader is there), our web site, push notifications, the appearance, the language and
// signing out.
class MenuPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // The stored notification mode ("NotificationMode.enabled"); empty until loaded.
    Q_PROPERTY(QString notificationMode READ notificationMode NOTIFY notificationModeChanged)
    // The switch's stored value has been read (it may be damaged: then the mode is empty and
    // the switch shows neither side until one is chosen).
    Q_PROPERTY(bool notificationLoaded READ notificationLoaded NOTIFY notificationModeChanged)
    Q_PROPERTY(QVariantList notificationItems READ notificationItems NOTIFY textsChanged)
    // Whether the card writer's row is offered: only while a card reader can be used.
    Q_PROPERTY(bool nfcAvailable READ nfcAvailable NOTIFY nfcAvailableChanged)
public:
    explicit MenuPageState(QObject *parent = nullptr);
    ~MenuPageState() override;

    QString notificationMode() const { return _notificationMode; }
    bool notificationLoaded() const { return _notificationLoaded; }
    QVariantList notificationItems() const { return selectItemsForView(_notificationItems); }
    bool nfcAvailable() const { return _nfcAvailable; }

    QCoro::Task<void> loadSelectedOptions();
    QCoro::Task<void> saveCurrentScannerSettings(NotificationMode mode);
    QCoro::Task<void> openWebPage(QString operation, QString address);
    // The server's own web app, at the selected server's base address.
    QCoro::Task<void> openServerWebApp();
    QCoro::Task<void> onLanguageButtonPressed();
    // Asks the NFC facility whether a card reader can be used now.
    QCoro::Task<void> checkNfcAvailability();

    Q_INVOKABLE void onSettingsPressed();
    Q_INVOKABLE void onQuorvelLogin();
    Q_INVOKABLE void onQuorvelPressed();
    Q_INVOKABLE void onImprintPressed();
    Q_INVOKABLE void onPrivacyPressed();
    Q_INVOKABLE void onNfcWriterPressed();
    Q_INVOKABLE void onNotificationSelectChanged(const QString &value);
    Q_INVOKABLE void openLanguages();
    Q_INVOKABLE void onLogoutPressed();

Q_SIGNALS:
    void notificationModeChanged();
    void textsChanged();
    void nfcAvailableChanged();
    // To the view: open the language chooser with these codes.
    void languageSheetRequested(const QStringList &languageCodes);

private:
    void initDropDowns();
    // The web site's address with the given path and query.
    static QString websiteAddress(const QString &pathAndQuery);

    ScannerSettingsService &_settings;
    NavigationService &_navigation;
    DomainService &_domains;
    UrlOpener &_urls;
    FirebaseService &_push;
    AuthService &_auth;
    LocalizationService &_l10n;
    SnackbarService &_snackbar;
    NfcService &_nfc;
    NfcFacility &_nfcFacility;

    QString _notificationMode;
    bool _notificationLoaded = false;
    QList<SelectItem> _notificationItems;
    bool _nfcAvailable = false;
    // Counts the availability questions: only the latest one's answer counts, so a slow answer
    // from before a reader came or went cannot overwrite a newer one.
    quint64 _nfcQuestion = 0;
};
