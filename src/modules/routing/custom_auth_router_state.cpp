#include "custom_auth_router_state.h"

#include "di/locator.h"
#include "entities/settings/client_card_settings.h"
#include "base/exceptions.h"
#include "services/quorvel/auth_service.h"
#include "services/settings/client_card_settings_service.h"
#include "states/client_card_model.h"
#include "states/kiosk_model.h"
#include "states/router_model.h"
#include "states/search_model.h"

#include <QMetaType>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace {
const QString pagesDir = QStringLiteral("qrc:/QuorvelCheckin/pages/");

struct RouteRow
{
    const char *name;
    const char *logCase;
    const char *page; // file under pages/; placeholder pages carry their title
    const char *title;
    bool textArgument;
    bool navbar;
    CustomAuthRouterState::Transition transition;
};

using T = CustomAuthRouterState::Transition;
// Screens that later work builds are titled placeholders until then.
const RouteRow routeTable[] = {
    {"/", "/CheckIn", "CheckInPage.qml", "SCANNER.DEFAULT_TITLE", false, true, T::Fade},
    {"/menu", "/MENU", "MenuPage.qml", "NAV.MORE", false, true, T::Fade},
    {"/search", "/SEARCH", "GuestSearchPage.qml", "SEARCH.PAGE_TITLE", false, true, T::Fade},
    {"/details", "Details", "GuestDetailsPage.qml", "DETAILS.TITLE", true, true, T::Fade},
    {"/more", "More", "GuestWebDetailsPage.qml", "DETAILS.WEB_TITLE", true, true, T::Fade},
    {"/settings", "/SETTINGS", "SettingsPage.qml", "SETTINGS.TITLE", false, false, T::SlideUp},
    {"/search-event-selector", "/SearchEventSelector", "EventSelectorPage.qml", "EVENT.PAGE_TITLE", true, false, T::Fade},
    {"/settings-event-selector", "/SettingsEventSelector", "EventSelectorPage.qml", "EVENT.PAGE_TITLE", true, false, T::Fade},
    {"/account-selector", "/AccountSelector", "AccountSelectorPage.qml", "ACCOUNT.TITLE", true, false, T::Fade},
    {"/silent-print-settings", "/SilentPrintSettings", "SilentPrintSettingsPage.qml", "SILENT_PRINT.TITLE", false, false, T::Fade},
    {"/kiosk", "/kiosk", "KioskPage.qml", "KIOSK.TITLE", false, false, T::Fade},
    {"/nfc-writer", "/nfc-writer", "NfcWriterPage.qml", "NFC.TITLE", false, false, T::Fade},
    {"/brother-config", "/BROTHER-CONFIG", "BrotherConfigPage.qml", "LABEL_PRINTER.TITLE", false, false, T::Fade},
};

QString argumentText(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return QStringLiteral("null");
    return argument.toString();
}

bool isText(const QVariant &argument)
{
    return argument.isValid() && !argument.isNull() && argument.metaType() == QMetaType::fromType<QString>();
}

QVariantMap decision(const QString &route, const QString &page, const QString &title, const QVariant &argument, bool navbar,
                     CustomAuthRouterState::Transition transition)
{
    return {{QStringLiteral("route"), route},
            {QStringLiteral("page"), pagesDir + page},
            {QStringLiteral("title"), title},
            {QStringLiteral("argument"), argument},
            {QStringLiteral("navbar"), navbar},
            {QStringLiteral("transition"), transition == CustomAuthRouterState::Transition::SlideUp ? QStringLiteral("slideUp")
                                                                                                  : QStringLiteral("fade")},
            {QStringLiteral("properties"), QVariantMap()}};
}
} // namespace

CustomAuthRouterState::CustomAuthRouterState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CustomAuthRouter"))
    , _routerModel(getIt<RouterModel>())
    , _navigation(getIt<NavigationService>())
    , _auth(getIt<AuthService>())
    , _kiosk(getIt<KioskModel>())
    , _search(getIt<SearchModel>())
    , _clientCards(getIt<ClientCardModel>())
    , _clientCardSettings(getIt<ClientCardSettingsService>())
{
    startDetached(QStringLiteral("getLoginStatus"), getLoginStatus());
    subscribeToAuthEvent();
    subscribeToKioskEvent();
}

CustomAuthRouterState::~CustomAuthRouterState()
{
    log(QStringLiteral("dispose()"));
    _navigation.detachNavigator(this);
}

void CustomAuthRouterState::setDepth(int depth)
{
    if (_depth == depth)
        return;
    _depth = depth;
    Q_EMIT depthChanged();
}

QVariantMap CustomAuthRouterState::generateRoute(const QString &name, const QVariant &argument)
{
    log(QStringLiteral("generateRoute()"));
    log(QStringLiteral("generateRoute(): route: ") + name);
    log(QStringLiteral("generateRoute(): args: ") + argumentText(argument));
    log(QStringLiteral("generateRoute(): currentRoute: ") + _routerModel.currentRoute());

    if (name == u"/login") {
        log(QStringLiteral("generateRoute(): CASE: LOGIN"));
        _routerModel.setCurrentRoute(QStringLiteral("/login"));
        return decision(QStringLiteral("/login"), QStringLiteral("LoginPage.qml"), QString(), QVariant(), false, Transition::Fade);
    }
    if (!_signedIn) {
        log(QStringLiteral("generateRoute(): CASE: USER NOT LOGGED IN. Trying to access route: ") + name);
        _routerModel.setCurrentRoute(QStringLiteral("/login"));
        return decision(QStringLiteral("/login"), QStringLiteral("LoginPage.qml"), QString(), QVariant(), false, Transition::Fade);
    }

    for (const RouteRow &row : routeTable) {
        if (name != QLatin1String(row.name))
            continue;
        log(QStringLiteral("generateRoute(): CASE: ") + QLatin1String(row.logCase));
        if (row.textArgument && !isText(argument))
            return _errorRoute();
        _routerModel.setCurrentRoute(_kioskMark ? QStringLiteral("/kiosk") : name);
        QVariantMap d = decision(name, QLatin1String(row.page), QLatin1String(row.title), row.textArgument ? argument : QVariant(),
                                 row.navbar, row.transition);
        // What the page is given: placeholder pages show their title, argument routes get the text.
        QVariantMap properties;
        if (QLatin1String(row.page) == QLatin1String("PlaceholderPage.qml"))
            properties.insert(QStringLiteral("routeTitle"), QLatin1String(row.title));
        if (row.textArgument)
            properties.insert(QStringLiteral("argument"), argument);
        // The event selectors hand their choice to this router's selection action.
        if (name == u"/search-event-selector" || name == u"/settings-event-selector") {
            properties.insert(QStringLiteral("selector"), name == u"/search-event-selector" ? QStringLiteral("search") : QStringLiteral("settings"));
            properties.insert(QStringLiteral("router"), QVariant::fromValue(static_cast<QObject *>(this)));
        }
        d.insert(QStringLiteral("properties"), properties);
        return d;
    }
    log(QStringLiteral("generateRoute(): CASE: DEFAULT"));
    return _errorRoute();
}

QVariantMap CustomAuthRouterState::_errorRoute()
{
    // The kiosk mark records "/kiosk" for every signed-in request, failed ones included.
    _routerModel.setCurrentRoute(_kioskMark ? QStringLiteral("/kiosk") : QStringLiteral("/error"));
    return decision(QStringLiteral("/error"), QStringLiteral("ErrorPage.qml"), QString(), QVariant(), false, Transition::Fade);
}

void CustomAuthRouterState::setStatus(bool known, bool signedIn)
{
    _signedIn = signedIn;
    if (!known && _navigatorAttached) {
        // The navigator goes with the whole history, open sheets and notices included.
        _navigation.detachNavigator(this);
        _navigatorAttached = false;
        _kioskOnView = false;
        _sheets.clear();
        _pendingConfirmation = nullptr;
    }
    _statusKnown = known;
    Q_EMIT statusKnownChanged();
}

QCoro::Task<void> CustomAuthRouterState::getLoginStatus()
{
    QPointer<CustomAuthRouterState> self(this);
    log(QStringLiteral("getLoginStatus()"));
    setStatus(false, _signedIn);
    bool loggedIn = false;
    try {
        AuthService &auth = _auth;
        const AuthToken token = co_await auth.getAuthTokenFromLocalStorage();
        loggedIn = auth.isLoggedIn(token);
    } catch (const std::exception &e) {
        // An unreadable store counts as signed out rather than leaving the spinner for ever.
        if (self)
            logError(QStringLiteral("getLoginStatus(): Ex: ") + exceptionText(e));
    }
    if (!self)
        co_return;
    log(QStringLiteral("getLoginStatus(): Is Logged In: ") + boolText(loggedIn));
    co_await QCoro::sleepFor(std::chrono::milliseconds(authPauseMs));
    if (!self)
        co_return;
    setStatus(true, loggedIn);
}

QCoro::Task<void> CustomAuthRouterState::clearLoginStatus()
{
    QPointer<CustomAuthRouterState> self(this);
    log(QStringLiteral("clearLoginStatus()"));
    setStatus(false, _signedIn);
    co_await QCoro::sleepFor(std::chrono::milliseconds(authPauseMs));
    if (!self)
        co_return;
    setStatus(true, false);
}

void CustomAuthRouterState::subscribeToAuthEvent()
{
    log(QStringLiteral("subscribeToAuthEvent()"));
    connect(&_auth, &AuthService::authStream, this, [this](bool signedIn) {
        log(QStringLiteral("subscribeToAuthEvent(): handleAuthEvent: ") + boolText(signedIn));
        if (signedIn)
            startDetached(QStringLiteral("getLoginStatus"), getLoginStatus());
        else
            startDetached(QStringLiteral("clearLoginStatus"), clearLoginStatus());
    });
}

void CustomAuthRouterState::subscribeToKioskEvent()
{
    log(QStringLiteral("subscribeToKioskEvent()"));
    if (!_kiosk.enabled())
        return;
    _kioskMark = true;
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/kiosk"));
}

void CustomAuthRouterState::navigatorReady()
{
    _navigation.attachNavigator(this);
    _navigatorAttached = true;
    // A new history starts at the kiosk while it is locked (a sign-in after a sign-out there).
    show(generateRoute(_kiosk.locked() ? QStringLiteral("/kiosk") : QStringLiteral("/")), true);
}

bool CustomAuthRouterState::kioskHolds() const
{
    return _kioskOnView || _kiosk.locked();
}

void CustomAuthRouterState::show(const QVariantMap &decision, bool replace)
{
    const bool kiosk = decision.value(QStringLiteral("route")).toString() == u"/kiosk";
    if (replace) {
        _kioskOnView = kiosk;
        Q_EMIT replaceAll(decision);
    } else {
        _kioskOnView = _kioskOnView || kiosk;
        Q_EMIT push(decision);
    }
}

void CustomAuthRouterState::sheetOpened(QObject *sheet)
{
    _sheets.append(sheet);
}

void CustomAuthRouterState::sheetClosed(QObject *sheet)
{
    _sheets.removeAll(sheet);
    _sheets.removeAll(nullptr);
}

void CustomAuthRouterState::eventSelected(const QString &selector, const QString &eventId, const QString &eventName)
{
    const bool chosen = !eventId.isEmpty();
    if (selector == u"search") {
        _search.setEventId(chosen ? eventId : QString());
        _search.setEventName(chosen ? eventName : QString());
    } else if (selector == u"settings") {
        _clientCards.setEventId(chosen ? eventId : QString());
        _clientCards.setEventName(chosen ? eventName : QString());
        saveClientCardSettings(_clientCards.eventName());
    }
    _navigation.navigateBack();
}

void CustomAuthRouterState::saveClientCardSettings(const QString &eventName)
{
    log(QStringLiteral("saveClientCardSettings(): event: ") + eventName);
    ClientCardSettings settings{_clientCards.eventId(), _clientCards.eventName()};
    startDetached(QStringLiteral("saveClientCardSettings"), _clientCardSettings.setClientCardSettings(settings));
}

void CustomAuthRouterState::confirmDialogueAnswered(bool yes)
{
    std::function<void()> action = std::move(_pendingConfirmation);
    _pendingConfirmation = nullptr;
    if (yes && action)
        action();
}

void CustomAuthRouterState::pushRoute(const QString &route, const QVariant &argument)
{
    // Nothing goes on top of the kiosk: a scan that asks for the guest's details is answered on
    // the kiosk itself.
    if (kioskHolds()) {
        log(QStringLiteral("pushRoute(): refused while the kiosk is open: ") + route);
        return;
    }
    show(generateRoute(route, argument), false);
}

void CustomAuthRouterState::replaceAllRoutes(const QString &route)
{
    // While locked only the kiosk itself; its PIN unlocks before it asks for "/".
    if (_kiosk.locked() && route != u"/kiosk") {
        log(QStringLiteral("replaceAllRoutes(): refused while the kiosk is locked: ") + route);
        return;
    }
    _sheets.clear();
    show(generateRoute(route), true);
}

bool CustomAuthRouterState::canPop() const
{
    // Going back never leaves the kiosk by removing it.
    if (kioskHolds())
        return false;
    for (const QPointer<QObject> &sheet : _sheets) {
        if (sheet)
            return true;
    }
    return _depth > 1;
}

void CustomAuthRouterState::popRoute()
{
    if (kioskHolds()) {
        log(QStringLiteral("popRoute(): refused while the kiosk is open"));
        return;
    }
    while (!_sheets.isEmpty()) {
        QPointer<QObject> sheet = _sheets.takeLast();
        if (sheet) {
            QMetaObject::invokeMethod(sheet, "close");
            return;
        }
    }
    Q_EMIT pop();
}

void CustomAuthRouterState::showConfirmDialogue(std::function<void()> onConfirm)
{
    _pendingConfirmation = std::move(onConfirm);
    Q_EMIT confirmDialogueRequested();
}
