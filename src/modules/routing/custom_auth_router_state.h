#pragma once

#include "services/local/logging_service.h"
#include "services/local/navigation_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

class AuthService;
class ClientCardModel;
class ClientCardSettingsService;
class KioskModel;
class RouterModel;
class SearchModel;

// The router: decides the screen for each route name, follows the sign-in event, and carries out
// the navigation service's requests on its navigator (a StackView in CustomAuthRouter.qml).
//
// While the kiosk mark is set, a signed-in request still gets the screen its route names (so the
// kiosk page for "/kiosk", and the check-in screen once the kiosk is left through its PIN), but
// the current route is recorded as "/kiosk", as the mark demands.
//
// While the kiosk page is on view nothing is put on top of it and going back does nothing; while
// the kiosk is locked (KioskModel) only "/kiosk" itself may replace the history.
class CustomAuthRouterState : public QObject, public Navigator, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool statusKnown READ statusKnown NOTIFY statusKnownChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY statusKnownChanged)
    Q_PROPERTY(bool kioskMark READ kioskMark CONSTANT)
    // The navigator's number of screens; kept up to date by the view.
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)
public:
    static constexpr int authPauseMs = 200;
    enum class Transition { Fade, SlideUp };
    Q_ENUM(Transition)

    explicit CustomAuthRouterState(QObject *parent = nullptr);
    ~CustomAuthRouterState() override;

    bool statusKnown() const { return _statusKnown; }
    bool signedIn() const { return _signedIn; }
    bool kioskMark() const { return _kioskMark; }
    int depth() const { return _depth; }
    void setDepth(int depth);

    // The route factory: {route, page (QML file), title, argument, navbar, transition}. Sets the
    // current route of RouterModel.
    Q_INVOKABLE QVariantMap generateRoute(const QString &name, const QVariant &argument = QVariant());

    QCoro::Task<void> getLoginStatus();
    QCoro::Task<void> clearLoginStatus();
    void subscribeToAuthEvent();
    void subscribeToKioskEvent();

    // Called by the view once its navigator exists: attaches it and shows "/".
    Q_INVOKABLE void navigatorReady();
    // The standard bottom sheets live on the navigator too: going back closes the top one.
    Q_INVOKABLE void sheetOpened(QObject *sheet);
    Q_INVOKABLE void sheetClosed(QObject *sheet);
    // The selection action of the two event selector routes ("search" or "settings"): an event with
    // a non-empty id is taken, anything else clears the choice; then back.
    Q_INVOKABLE void eventSelected(const QString &selector, const QString &eventId, const QString &eventName);
    // The answer of the confirmation dialogue.
    Q_INVOKABLE void confirmDialogueAnswered(bool yes);

    // Navigator
    void pushRoute(const QString &route, const QVariant &argument) override;
    void replaceAllRoutes(const QString &route) override;
    bool canPop() const override;
    void popRoute() override;
    void showConfirmDialogue(std::function<void()> onConfirm) override;

Q_SIGNALS:
    void statusKnownChanged();
    void depthChanged();
    // To the view: carry out a decision of generateRoute.
    void push(const QVariantMap &decision);
    void replaceAll(const QVariantMap &decision);
    void pop();
    void confirmDialogueRequested();

private:
    void setStatus(bool known, bool signedIn);
    QVariantMap _errorRoute();
    void saveClientCardSettings(const QString &eventName);
    // Emits the decision to the view and notes whether the kiosk is now on view.
    void show(const QVariantMap &decision, bool replace);
    bool kioskHolds() const;

    RouterModel &_routerModel;
    NavigationService &_navigation;
    AuthService &_auth;
    KioskModel &_kiosk;
    SearchModel &_search;
    ClientCardModel &_clientCards;
    ClientCardSettingsService &_clientCardSettings;
    bool _statusKnown = false;
    bool _signedIn = false;
    bool _kioskMark = false;
    bool _kioskOnView = false;
    bool _navigatorAttached = false;
    int _depth = 0;
    QList<QPointer<QObject>> _sheets;
    std::function<void()> _pendingConfirmation;
};
