#pragma once

#include "services/local/logging_service.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class KioskLockSource;
class LocalizationService;
class NavigationService;
class SnackbarService;
class UrlOpener;

// The state of an embedded web page: where loading stands, whether the page can go back, and what
// happens when no web engine can start here (the address goes to the system's browser).
class CustomWebViewState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // Whether the page itself can go back; apart from the status, as a loaded page may or may not.
    Q_PROPERTY(bool backButtonShown READ backButtonShown NOTIFY stateChanged)
    Q_PROPERTY(QColor frameColor READ frameColor CONSTANT)
public:
    enum class Status {
        Loading,     // the engine is loading the page (again, after a reload)
        Loaded,      // the engine shows the page
        Failed,      // the page could not be loaded: the error text with the reload button
        Unavailable, // no web engine could start: the page went to the browser, the loading
                     // indicator stays, and nothing leaves this state
    };
    Q_ENUM(Status)

    // Where a navigation of the page may go. The page stays on its own server: the address's
    // origin (https, same host, same port). Web addresses elsewhere are opened in the system's
    // browser from the top frame, and not at all in the kiosk; everything else (file:, data:,
    // plain http to the server, other schemes) is refused.
    enum class Navigation { Allow, OpenOutside, Refuse };
    Q_ENUM(Navigation)
    static Navigation navigationFor(const QUrl &origin, const QUrl &target, bool mainFrame, bool kiosk);

    // The web engine's type for a chain whose CA its own store does not know (Chromium's
    // "authority invalid").
    static constexpr int authorityUnknown = -202;
    // Whether the page may go on despite the engine's certificate error: only on the page's own
    // origin, only for an unknown CA the engine would let pass, and only for a chain the station's
    // own CAs (`roots`, e.g. --extra-ca) vouch for. Every other error stays an error.
    static bool certificateAcceptable(const QUrl &origin, const QUrl &url, int type, bool overridable,
                                      const QList<QSslCertificate> &chain, const QList<QSslCertificate> &roots);

    // Shown when the page could not be shown here and went to the browser.
    static inline const QString openedOutsideKey = QStringLiteral("WEB.OPENED_IN_BROWSER");
    static inline const QString openedOutsideText = QStringLiteral("Die Seite wurde im Browser geöffnet.");

    explicit CustomWebViewState(QObject *parent = nullptr);
    ~CustomWebViewState() override;

    QString address() const { return _address; }
    void setAddress(const QString &address);
    Status status() const { return _status; }
    bool backButtonShown() const { return _backButtonShown; }
    QColor frameColor() const { return _frameColor; }

    // From the web view: the end of loading, successful or not, and whether it can go back. An
    // engine that is already given up on is not heard any more.
    Q_INVOKABLE void loadFinished(bool succeeded, const QString &reason = {});
    Q_INVOKABLE void setCanGoBack(bool canGoBack);
    // The web engine could not be loaded or its process ended: the browser takes the page.
    Q_INVOKABLE void engineFailed(const QString &reason);
    // A load that was stopped or aborted: the page shown before stays, or, with none, the error
    // text with the reload button; never the loading indicator for ever.
    Q_INVOKABLE void loadStopped();
    // From the web view, for every navigation and every new window the page asks for: true when
    // the view may go there. Links to elsewhere go to the system's browser from here.
    Q_INVOKABLE bool acceptNavigation(const QUrl &target, bool mainFrame);
    // From the web view, for a certificate error (the engine's error value): true when the view
    // may accept the certificate, by certificateAcceptable with the station's own CAs.
    Q_INVOKABLE bool acceptCertificate(const QVariant &error);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void onBackButtonPressed();

Q_SIGNALS:
    void addressChanged();
    void stateChanged();
    // The view asks its web engine to load the address again.
    void reloadRequested();

private:
    void initWebViewController();
    void setStatus(Status status);

    UrlOpener &_urlOpener;
    KioskLockSource &_kiosk;
    LocalizationService &_l10n;
    SnackbarService &_snackbar;
    NavigationService &_navigation;
    QString _address;
    Status _status = Status::Loading;
    bool _backButtonShown = false;
    bool _everLoaded = false;
    QColor _frameColor;
};
