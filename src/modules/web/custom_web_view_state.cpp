/*
 * Holds the embedded page's load status and decides which navigations and certificate errors the
 * web view may accept. The view reports loads, stops, back-availability and engine failures
 * through the invokables, and setStatus emits stateChanged only on a real change. Navigation
 * decisions come from navigationFor, with the kiosk lock as an input. Certificate decisions come
 * from certificateAcceptable, which also requires that navigation rule to allow the URL. When the
 * engine fails, the status becomes Unavailable for good and the address goes to the system
 * browser, with a snackbar if the browser takes it.
 */
#include "custom_web_view_state.h"

#include "di/locator.h"
#include "platform/tls_trust.h"
#include "platform/url_opener.h"
#include "platform/web_certificate_trust.h"
#include "services/hardware/kiosk_lock_source.h"
#include "services/local/navigation_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"

#include <QMetaProperty>
#include <QUrl>

CustomWebViewState::CustomWebViewState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CustomWebView"))
    , _urlOpener(getIt<UrlOpener>())
    , _kiosk(getIt<KioskLockSource>())
    , _l10n(getIt<LocalizationService>())
    , _snackbar(getIt<SnackbarService>())
    , _navigation(getIt<NavigationService>())
{
    log(QStringLiteral("initState()"));
    // Read once: frameColor is a constant property, so later theme changes do not reach an
    // existing view.
    _frameColor = getIt<ThemeModel>().config().accentColor;
    initWebViewController();
}

CustomWebViewState::~CustomWebViewState()
{
    log(QStringLiteral("dispose()"));
}

void CustomWebViewState::initWebViewController()
{
    log(QStringLiteral("initWebViewController()"));
}

void CustomWebViewState::setAddress(const QString &address)
{
    if (_address == address)
        return;
    _address = address;
    Q_EMIT addressChanged();
}

void CustomWebViewState::setStatus(Status status)
{
    if (_status == status)
        return;
    _status = status;
    Q_EMIT stateChanged();
}

void CustomWebViewState::loadFinished(bool succeeded, const QString &reason)
{
    if (!succeeded)
        logError(QStringLiteral("loadFinished(): Error: ") + logValue(reason));
    // Once the status is Unavailable, late reports from the engine are ignored, so it cannot leave
    // that state.
    if (_status == Status::Unavailable)
        return;
    // Any success is remembered, so a later stopped load falls back to Loaded rather than Failed.
    _everLoaded = _everLoaded || succeeded;
    setStatus(succeeded ? Status::Loaded : Status::Failed);
}

void CustomWebViewState::loadStopped()
{
    log(QStringLiteral("loadStopped()"));
    // Only a load in progress is resolved; a stop after Loaded or Failed changes nothing.
    if (_status != Status::Loading)
        return;
    setStatus(_everLoaded ? Status::Loaded : Status::Failed);
}

CustomWebViewState::Navigation CustomWebViewState::navigationFor(const QUrl &origin, const QUrl &target, bool mainFrame, bool kiosk)
{
    const auto sameOrigin = [&] {
        return origin.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("https")
            && target.host().compare(origin.host(), Qt::CaseInsensitive) == 0 && target.port(443) == origin.port(443)
            && !origin.host().isEmpty();
    };
    if (target.isValid() && sameOrigin())
        return Navigation::Allow;
    const bool web = target.isValid() && (target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http"))
        && !target.host().isEmpty();
    // Plain http to the page's own server would carry its session unencrypted.
    const bool ownServer = target.host().compare(origin.host(), Qt::CaseInsensitive) == 0;
    if (web && mainFrame && !kiosk && !ownServer)
        return Navigation::OpenOutside;
    return Navigation::Refuse;
}

bool CustomWebViewState::acceptNavigation(const QUrl &target, bool mainFrame)
{
    const Navigation navigation = navigationFor(QUrl(_address), target, mainFrame, _kiosk.kioskLocked());
    if (navigation == Navigation::Allow)
        return true;
    // Only the scheme and host: the rest of an address may carry a guest's data.
    const QString where = target.scheme() + QStringLiteral("://") + target.host();
    if (navigation == Navigation::Refuse) {
        log(QStringLiteral("acceptNavigation(): refused: ") + logValue(where));
        return false;
    }
    log(QStringLiteral("acceptNavigation(): to the browser: ") + logValue(where));
    // In either case the view itself does not follow, because OpenOutside also returns false.
    if (!_urlOpener.openUrl(target))
        logError(QStringLiteral("acceptNavigation(): Error: the browser did not take ") + logValue(where));
    return false;
}

bool CustomWebViewState::certificateAcceptable(const QUrl &origin, const QUrl &url, int type, bool overridable,
                                               const QList<QSslCertificate> &chain, const QList<QSslCertificate> &roots)
{
    // Passing mainFrame as true and kiosk as false leaves only the same-origin rule deciding,
    // since only Allow passes.
    return overridable && type == authorityUnknown && navigationFor(origin, url, true, false) == Navigation::Allow
        && issuedByStationRoot(chain, url.host(), roots);
}

namespace {
QVariant gadgetProperty(const QVariant &gadget, const char *name)
{
    // Returns an empty variant when the value is not a gadget or lacks the property. A missing
    // field then reads as an empty URL, 0 or false, and the certificate is refused.
    const QMetaObject *meta = gadget.metaType().metaObject();
    if (!meta || !gadget.constData())
        return {};
    const int index = meta->indexOfProperty(name);
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(gadget.constData());
}
} // namespace

bool CustomWebViewState::acceptCertificate(const QVariant &error)
{
    const QUrl url = gadgetProperty(error, "url").toUrl();
    const int type = gadgetProperty(error, "type").toInt();
    const bool overridable = gadgetProperty(error, "overridable").toBool();
    const QString where = url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') + QString::number(url.port(443));
    // Whatever the station trusts has been loaded by the time a page shows.
    awaitTrustedRoots();
    const bool accepted = certificateAcceptable(QUrl(_address), url, type, overridable, webEngineCertificateChain(error), addedTrustedRoots());
    if (accepted)
        log(QStringLiteral("acceptCertificate(): %1: the station's own CA vouches for it; accepted").arg(logValue(where)));
    else
        logError(QStringLiteral("acceptCertificate(): Error: %1: certificate error %2; refused").arg(logValue(where)).arg(type));
    return accepted;
}

void CustomWebViewState::setCanGoBack(bool canGoBack)
{
    if (_backButtonShown == canGoBack)
        return;
    _backButtonShown = canGoBack;
    Q_EMIT stateChanged();
}

void CustomWebViewState::engineFailed(const QString &reason)
{
    if (_status == Status::Unavailable)
        return;
    logError(QStringLiteral("initWebViewController(): Error: no web engine: ") + reason);
    setStatus(Status::Unavailable);
    // With no address there is nothing to hand over; the status still stays Unavailable.
    if (_address.isEmpty())
        return;
    if (!_urlOpener.openUrl(QUrl(_address))) {
        logError(QStringLiteral("initWebViewController(): Error: the browser did not take the page either"));
        return;
    }
    const QString translated = _l10n.translate(openedOutsideKey);
    // A translation equal to its key means no translation exists, so the built-in text is shown
    // instead.
    _snackbar.showSnackBar(translated != openedOutsideKey ? translated : openedOutsideText);
}

void CustomWebViewState::reload()
{
    log(QStringLiteral("reload()"));
    // An unavailable engine cannot reload, so the loading indicator is not restarted.
    if (_status == Status::Unavailable)
        return;
    setStatus(Status::Loading);
    Q_EMIT reloadRequested();
}

void CustomWebViewState::onBackButtonPressed()
{
    log(QStringLiteral("onBackButtonPressed()"));
    _navigation.navigateBack();
}
