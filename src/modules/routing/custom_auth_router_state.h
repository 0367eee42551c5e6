#pragma once

#include "services/local/logging_service.h"
#include "services/local/navigation_service.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QUrl>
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
struct RouteDecision;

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
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool kioskMark READ kioskMark CONSTANT)
    // The navigator's number of screens; kept up to date by the view.
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)
public:
    static constexpr int authPauseMs = 200;
    // What the router knows of the sign-in. While it is unknown the view shows a spinner and has
    // no navigator; a sign-in event goes through it on the way to a new history.
    enum class Status { Unknown, SignedOut, SignedIn };
    Q_ENUM(Status)
    // How a new screen comes in.
    enum class Transition { Fade, SlideUp };
    Q_ENUM(Transition)
    // Which choice an event selector route makes: the event the guest search looks in, or the
    // event client cards are attributed to (stored with the client card settings).
    enum class EventSelector { Search, Settings };
    Q_ENUM(EventSelector)

    explicit CustomAuthRouterState(QObject *parent = nullptr);
    ~CustomAuthRouterState() override;

    Status status() const { return _status; }
    bool kioskMark() const { return _kioskMark; }
    int depth() const { return _depth; }
    void setDepth(int depth);

    // The route factory: the screen for a route name and how it comes in. Sets the current route
    // of RouterModel.
    RouteDecision generateRoute(const QString &name, const QVariant &argument = QVariant());

    QCoro::Task<void> getLoginStatus();
    QCoro::Task<void> clearLoginStatus();
    void subscribeToAuthEvent();
    void subscribeToKioskEvent();

    // Called by the view once its navigator exists: attaches it and shows "/".
    Q_INVOKABLE void navigatorReady();
    // The standard bottom sheets live on the navigator too: going back closes the top one.
    Q_INVOKABLE void sheetOpened(QObject *sheet);
    Q_INVOKABLE void sheetClosed(QObject *sheet);
    // The selection action of the two event selector routes: an event with a non-empty id is
    // taken, anything else clears the choice; then back.
    Q_INVOKABLE void eventSelected(EventSelector selector, const QString &eventId, const QString &eventName);
    // The answer of the confirmation dialogue.
    Q_INVOKABLE void confirmDialogueAnswered(bool yes);
    // The desktop's ways back (Escape, Alt+Left, the Back key, the mouse's back button): an open
    // sheet closes, else the screen on top goes, selectors included. Nothing on the first screen
    // (nothing is behind it), and nothing in the kiosk.
    Q_INVOKABLE void desktopBack();

    // Navigator
    void pushRoute(const QString &route, const QVariant &argument) override;
    void replaceAllRoutes(const QString &route) override;
    bool canPop() const override;
    void popRoute() override;
    void showConfirmDialogue(std::function<void()> onConfirm) override;

Q_SIGNALS:
    void statusChanged();
    void depthChanged();
    // To the view: carry out a decision of generateRoute.
    void push(const RouteDecision &decision);
    void replaceAll(const RouteDecision &decision);
    void pop();
    void confirmDialogueRequested();

private:
    void setStatus(Status status);
    RouteDecision _errorRoute();
    void saveClientCardSettings(const QString &eventName);
    // Emits the decision to the view and notes whether the kiosk is now on view.
    void show(const RouteDecision &decision, bool replace);
    bool kioskHolds() const;

    RouterModel &_routerModel;
    NavigationService &_navigation;
    AuthService &_auth;
    KioskModel &_kiosk;
    SearchModel &_search;
    ClientCardModel &_clientCards;
    ClientCardSettingsService &_clientCardSettings;
    Status _status = Status::Unknown;
    bool _kioskMark = false;
    bool _kioskOnView = false;
    bool _navigatorAttached = false;
    int _depth = 0;
    QList<QPointer<QObject>> _sheets;
    std::function<void()> _pendingConfirmation;
};

// The router's decision for one route, as its view carries it out: which page, with which
// properties, inside the navigation bar's frame or not, and how it comes in.
struct RouteDecision
{
    Q_GADGET
    QML_VALUE_TYPE(routeDecision)
    Q_PROPERTY(QString route MEMBER route CONSTANT)
    Q_PROPERTY(QUrl page MEMBER page CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString argument MEMBER argument CONSTANT)
    Q_PROPERTY(bool navbar MEMBER navbar CONSTANT)
    Q_PROPERTY(CustomAuthRouterState::Transition transition MEMBER transition CONSTANT)
    Q_PROPERTY(QVariantMap properties MEMBER properties CONSTANT)
public:
    // The route the screen stands for ("/login" for every route while signed out).
    QString route;
    // The page's QML file.
    QUrl page;
    // The title's translation key; empty for the login and error screens.
    QString title;
    // The route's text argument; empty for routes without one.
    QString argument;
    bool navbar = false;
    CustomAuthRouterState::Transition transition = CustomAuthRouterState::Transition::Fade;
    // The page's initial properties, as StackView and Loader take them (each a property the page
    // declares with its type); nobody reads them back.
    QVariantMap properties;

    bool operator==(const RouteDecision &) const = default;
};
Q_DECLARE_METATYPE(RouteDecision)
