/*
 * Holds the login form and runs the sign-in. _step chooses between credentials and the one-time
 * code. onLoginButtonPressed sends e-mail, password and the code (in Code step only) and turns
 * each error answer into a notice. It keeps only service references across the await, because the
 * page may be destroyed before the answer comes. The server field is filled from DomainService on
 * construction, on request and on reset. The remaining methods only emit sheet requests or open
 * external pages.
 */
#include "login_page.h"

#include "modules/localisation/language_modal_state.h"

#include "config/build_config.h"
#include "di/locator.h"
#include "base/codecs.h"
#include "base/exceptions.h"
#include "platform/url_opener.h"
#include "services/local/domain_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/auth_service.h"
#include "services/quorvel/localization_service.h"

#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

namespace {
// The "error" member as the notice shows it; absent or null reads "null".
QString errorValue(const Json &body)
{
    // Thrown out of onLoginButtonPressed and shown there as an unknown error.
    if (!body.is_object())
        throw TypeError(QStringLiteral("login answer: expected an object"));
    auto it = body.find("error");
    if (it == body.end() || it->is_null())
        return QStringLiteral("null");
    // A non-string error is shown as its JSON text, so 42 reads "42".
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QCoro::Task<void> openPasswordReset(DomainService &domains, UrlOpener &opener)
{
    const QString base = co_await domains.getDomain();
    // The task holds only the two services and no page state.
    opener.openUrl(QUrl(base + QStringLiteral("password/request")));
}
} // namespace

LoginPageState::LoginPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("LoginPage"))
    , _auth(getIt<AuthService>())
    , _domains(getIt<DomainService>())
    , _snackbar(getIt<SnackbarService>())
    , _l10n(getIt<LocalizationService>())
    , _urlOpener(getIt<UrlOpener>())
{
    // The server field is filled as soon as the page exists.
    startDetached(QStringLiteral("loadDomainIntoField"), loadDomainIntoField());
}

QString LoginPageState::buttonLabelKey() const
{
    return _step == Step::Code ? QStringLiteral("LOGIN.SUBMIT_BUTTON") : QStringLiteral("LOGIN.LOGIN_BUTTON");
}

void LoginPageState::setEmail(const QString &v)
{
    // The four setters share inputsChanged, so any one change re-reads all four fields.
    if (_email != v) {
        _email = v;
        Q_EMIT inputsChanged();
    }
}

void LoginPageState::setPassword(const QString &v)
{
    if (_password != v) {
        _password = v;
        Q_EMIT inputsChanged();
    }
}

void LoginPageState::setTfaCode(const QString &v)
{
    if (_tfaCode != v) {
        _tfaCode = v;
        Q_EMIT inputsChanged();
    }
}

void LoginPageState::setServer(const QString &v)
{
    if (_server != v) {
        _server = v;
        Q_EMIT inputsChanged();
    }
}

void LoginPageState::setStep(Step step)
{
    if (_step == step)
        return;
    _step = step;
    Q_EMIT stepChanged();
}

QCoro::Task<void> LoginPageState::loadDomainIntoField()
{
    QPointer<LoginPageState> self(this);
    try {
        const QString domain = co_await _domains.getDomain();
        if (self)
            setServer(domain);
    } catch (const std::exception &e) {
        // logError belongs to the page, so it is skipped once the page is gone.
        if (self)
            logError(QStringLiteral("loadDomainIntoField(): Ex: ") + exceptionText(e));
    }
}

void LoginPageState::reloadDomain()
{
    startDetached(QStringLiteral("loadDomainIntoField"), loadDomainIntoField());
}

QCoro::Task<void> LoginPageState::onLoginButtonPressed()
{
    QPointer<LoginPageState> self(this);
    // A second press while a request runs returns at once, without a notice.
    if (_signingIn) {
        log(QStringLiteral("onLoginButtonPressed(): a sign-in is already running; ignored"));
        co_return;
    }
    _signingIn = true;
    // Runs on every exit, early return and exception alike; after destruction there is no flag
    // left to clear.
    const auto done = qScopeGuard([self] {
        if (self)
            self->_signingIn = false;
    });
    log(QStringLiteral("onLoginButtonPressed(): email: ") + logValue(_email));
    // The code sent is remembered: the answer is judged against what was sent, not against what
    // the field holds by the time it arrives.
    const QString tfaCode = _step == Step::Code ? _tfaCode : QString();
    // Local references, so the notices after the await do not touch a page that may have been
    // destroyed.
    SnackbarService &snackbar = _snackbar;
    LocalizationService &l10n = _l10n;
    try {
        // E-mail and password are read here, before the suspension.
        const HttpResponse response = co_await _auth.authenticateWithPw(_email, _password, tfaCode);
        if (response.statusCode == 200)
            co_return; // the token is stored and the sign-in event is on its way
        // An undecodable body throws and ends in the unknown-exception notice.
        const Json body = decodeJsonBody(response.body);
        const QString error = errorValue(body);
        // With no code sent this is the first request for one; with a code sent the code was
        // wrong, and that notice is shown as an error.
        if (response.statusCode == 400 && error == u"tfa_required") {
            if (self)
                log(QStringLiteral("onLoginButtonPressed(): Unable to log in with password, tfa required"));
            if (tfaCode.isEmpty())
                snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.TFA_REQUIRED")));
            else
                snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.TFA_INVALID")), true);
            // This moves to the code step, or stays in it when a code was sent.
            if (self)
                showTfa();
            co_return;
        }
        // For any other error the raw value is appended, e.g. an absent error gives the generic
        // message followed by " null".
        if (error == u"invalid_grant")
            snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.PASSWORD_INVALID")), true);
        else if (error == u"unauthorized")
            snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.EMAIL_INVALID")), true);
        else
            snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.ERROR_MESSAGE")) + QLatin1Char(' ') + error, true);
    } catch (const NetworkException &e) {
        // A static report, which does not need the page to still exist.
        LoggingService::report(QStringLiteral("LoginPage"), QStringLiteral("onLoginButtonPressed(): Error: ") + logValue(e.text()));
        snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.COULD_NOT_REACH_SERVER")), true);
    } catch (const std::exception &e) {
        LoggingService::report(QStringLiteral("LoginPage"), QStringLiteral("onLoginButtonPressed(): Error: ") + exceptionText(e));
        snackbar.showSnackBar(l10n.translate(QStringLiteral("LOGIN.UNKNOWN_EXCEPTION")), true);
    }
}

void LoginPageState::submit()
{
    startDetached(QStringLiteral("onLoginButtonPressed"), onLoginButtonPressed());
}

void LoginPageState::showTfa()
{
    log(QStringLiteral("showTfa()"));
    setStep(Step::Code);
}

void LoginPageState::resetLoginForm()
{
    log(QStringLiteral("resetLoginForm()"));
    // Email is kept; the server is cleared and then reloaded from the domain service.
    setStep(Step::Credentials);
    setPassword(QString());
    setTfaCode(QString());
    setServer(QString());
    startDetached(QStringLiteral("loadDomainIntoField"), loadDomainIntoField());
}

void LoginPageState::showDomainSelectModal()
{
    log(QStringLiteral("showDomainSelectModal()"));
    Q_EMIT domainSheetRequested();
}

void LoginPageState::onPwForgottenPressed()
{
    log(QStringLiteral("onPwForgottenPressed()"));
    // The services outlive the screen, so the task may go on after it.
    startDetached(QStringLiteral("onPwForgottenPressed"), openPasswordReset(_domains, _urlOpener));
}

void LoginPageState::onInfoButtonPressed()
{
    log(QStringLiteral("onInfoButtonPressed()"));
    QString site = QString::fromUtf8(BuildConfig::websiteUrl);
    // All trailing slashes go, because appInfoPath starts with one.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    _urlOpener.openUrl(QUrl(site + appInfoPath));
}

QCoro::Task<void> LoginPageState::onLanguageButtonPressed()
{
    QPointer<LoginPageState> self(this);
    log(QStringLiteral("onLanguageButtonPressed(): current Locale: ") + _l10n.currentLanguageCode());
    const QStringList codes = co_await LanguageModalState::availableLanguageCodes(_l10n, _snackbar);
    // An empty list opens no sheet.
    if (self && !codes.isEmpty())
        Q_EMIT languageSheetRequested(codes);
}

void LoginPageState::openLanguages()
{
    startDetached(QStringLiteral("onLanguageButtonPressed"), onLanguageButtonPressed());
}
