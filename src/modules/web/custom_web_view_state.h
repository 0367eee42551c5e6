#pragma once

#include "services/local/logging_service.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class LocalizationService;
class NavigationService;
class SnackbarService;
class UrlOpener;

// The state of an embedded web page: loading, failed, whether the page can go back, and what
// happens when no web engine can start here (the address goes to the system's browser).
class CustomWebViewState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool backButtonShown READ backButtonShown NOTIFY stateChanged)
    Q_PROPERTY(bool closed READ closed NOTIFY stateChanged)
    Q_PROPERTY(QColor frameColor READ frameColor CONSTANT)
    // Set once no web engine could be started: the page stays in its loading state.
    Q_PROPERTY(bool engineUnavailable READ engineUnavailable NOTIFY stateChanged)
public:
    // Shown when the page could not be shown here and went to the browser.
    static inline const QString openedOutsideKey = QStringLiteral("WEB.OPENED_IN_BROWSER");
    static inline const QString openedOutsideText = QStringLiteral("Die Seite wurde im Browser geöffnet.");

    explicit CustomWebViewState(QObject *parent = nullptr);
    ~CustomWebViewState() override;

    QString address() const { return _address; }
    void setAddress(const QString &address);
    bool loading() const { return _loading; }
    bool error() const { return _error; }
    bool backButtonShown() const { return _backButtonShown; }
    bool closed() const { return _closed; }
    QColor frameColor() const { return _frameColor; }
    bool engineUnavailable() const { return _engineUnavailable; }

    // From the web view: the end of loading, successful or not, and whether it can go back.
    Q_INVOKABLE void loadFinished(bool succeeded, const QString &reason = {});
    Q_INVOKABLE void setCanGoBack(bool canGoBack);
    // The web engine could not be loaded or its process ended: the browser takes the page.
    Q_INVOKABLE void engineFailed(const QString &reason);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void onBackButtonPressed();

Q_SIGNALS:
    void addressChanged();
    void stateChanged();
    // The view asks its web engine to load the address again.
    void reloadRequested();

private:
    void initWebViewController();

    UrlOpener &_urlOpener;
    LocalizationService &_l10n;
    SnackbarService &_snackbar;
    NavigationService &_navigation;
    QString _address;
    bool _loading = true;
    bool _error = false;
    bool _backButtonShown = false;
    bool _closed = false;
    bool _engineUnavailable = false;
    QColor _frameColor;
};
