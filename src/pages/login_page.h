#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AuthService;
class DomainService;
class SnackbarService;
class LocalizationService;
class UrlOpener;

// The login screen: e-mail and password, then the one-time code when the server asks for it; the
// server sheet and the three links. It never navigates itself: a sign-in emits the sign-in event
// and the router replaces the screen.
class LoginPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // Which fields the form shows.
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString buttonLabelKey READ buttonLabelKey NOTIFY stepChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY inputsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY inputsChanged)
    Q_PROPERTY(QString tfaCode READ tfaCode WRITE setTfaCode NOTIFY inputsChanged)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY inputsChanged)
public:
    enum class Step {
        Credentials, // e-mail, password and the server
        Code,        // the one-time code the server asked for, with the way back
    };
    Q_ENUM(Step)

    static inline const QString appInfoPath = QStringLiteral("/scanner-app/app-info-de/duplikat-von-app-info-de-info/");

    explicit LoginPageState(QObject *parent = nullptr);

    Step step() const { return _step; }
    QString buttonLabelKey() const;
    QString email() const { return _email; }
    void setEmail(const QString &v);
    QString password() const { return _password; }
    void setPassword(const QString &v);
    QString tfaCode() const { return _tfaCode; }
    void setTfaCode(const QString &v);
    QString server() const { return _server; }
    void setServer(const QString &v);

    QCoro::Task<void> loadDomainIntoField();
    QCoro::Task<void> onLoginButtonPressed();
    QCoro::Task<void> onLanguageButtonPressed();
    // Entry points for the view; each starts the operation and returns.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openLanguages();
    Q_INVOKABLE void reloadDomain();

    Q_INVOKABLE void showTfa();
    Q_INVOKABLE void resetLoginForm();
    Q_INVOKABLE void showDomainSelectModal();
    Q_INVOKABLE void onPwForgottenPressed();
    Q_INVOKABLE void onInfoButtonPressed();

Q_SIGNALS:
    void stepChanged();
    void inputsChanged();
    // To the view: open the server sheet / the language sheet with these codes.
    void domainSheetRequested();
    void languageSheetRequested(const QStringList &languageCodes);

private:
    void setStep(Step step);

    AuthService &_auth;
    DomainService &_domains;
    SnackbarService &_snackbar;
    LocalizationService &_l10n;
    UrlOpener &_urlOpener;
    Step _step = Step::Credentials;
    // A sign-in is on its way: Enter pressed twice, or Enter and a click, send one request.
    bool _signingIn = false;
    QString _email;
    QString _password;
    QString _tfaCode;
    QString _server;
};
