/*
 * Decides which page each route name opens and guards navigation around sign-in and the kiosk. On
 * construction it reads the stored sign-in, listens for auth events and, when the kiosk is
 * enabled, sets its kiosk mark and asks for /kiosk. generateRoute checks the kiosk lock and
 * sign-in, then turns a name and argument into a RouteDecision from routeTable and records the
 * route in RouterModel. show emits the decision to the QML navigator. The push, replace and pop
 * methods refuse changes while the kiosk holds. Open sheets and a pending confirmation belong to
 * the attached navigator and are dropped when the status returns to Unknown.
 */
#include "custom_auth_router_state.h"

#include "base/exceptions.h"
#include "base/owned_pause.h"
#include "di/locator.h"
#include "entities/settings/client_card_settings.h"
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
// Page files are resolved as QML resources under this prefix.
const QString pagesDir = QStringLiteral("qrc:/QuorvelCheckin/pages/");

// One row per signed-in route. name is matched exactly and logCase only goes to the log. page and
// title give the file and title key, textArgument says the route requires a QString argument, and
// navbar and transition pass straight into the decision.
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

// Invalid and null arguments log as "null", which keeps them apart from an empty string.
QString argumentText(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return QStringLiteral("null");
    return argument.toString();
}

bool isText(const QVariant &argument)
{
    // Only a real QString passes. A number or other type that could convert to text is still
    // rejected.
    return argument.isValid() && !argument.isNull() && argument.metaType() == QMetaType::fromType<QString>();
}

RouteDecision decision(const QString &route, const QString &page, const QString &title, bool navbar, CustomAuthRouterState::Transition transition)
{
    RouteDecision d;
    d.route = route;
    d.page = QUrl(pagesDir + page);
    d.title = title;
    d.navbar = navbar;
    d.transition = transition;
    return d;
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

// Detaches from NavigationService whether or not a navigator is currently attached.
CustomAuthRouterState::~CustomAuthRouterState()
{
    log(QStringLiteral("dispose()"));
    _navigation.detachNavigator(this);
}

// Emits only on an actual change.
void CustomAuthRouterState::setDepth(int depth)
{
    if (_depth == depth)
        return;
    _depth = depth;
    Q_EMIT depthChanged();
}

// Checks run in a fixed order and the first match decides: kiosk lock, explicit /login, sign-in
// status, then the route table, else the error page.
RouteDecision CustomAuthRouterState::generateRoute(const QString &name, const QVariant &argument)
{
    log(QStringLiteral("generateRoute()"));
    log(QStringLiteral("generateRoute(): route: ") + name);
    log(QStringLiteral("generateRoute(): args: ") + logValue(argumentText(argument)));
    log(QStringLiteral("generateRoute(): currentRoute: ") + _routerModel.currentRoute());

    // The locked kiosk is the only screen: a rebuilt router (a change of the desktop's
    // appearance) or a sign-in that is gone never shows the login page with its links and its
    // server sheet. Scans with a sign-in that is gone get the kiosk's red card.
    if (_kiosk.locked()) {
        // While locked, every name is answered with the kiosk page, /login included, and /kiosk is
        // recorded as the current route.
        if (name != u"/kiosk")
            log(QStringLiteral("generateRoute(): CASE: KIOSK LOCKED. The kiosk stays in place of: ") + name);
        else
            log(QStringLiteral("generateRoute(): CASE: /kiosk"));
        _routerModel.setCurrentRoute(QStringLiteral("/kiosk"));
        return decision(QStringLiteral("/kiosk"), QStringLiteral("KioskPage.qml"), QStringLiteral("KIOSK.TITLE"), false, Transition::Fade);
    }
    if (name == u"/login") {
        log(QStringLiteral("generateRoute(): CASE: LOGIN"));
        _routerModel.setCurrentRoute(QStringLiteral("/login"));
        return decision(QStringLiteral("/login"), QStringLiteral("LoginPage.qml"), QString(), false, Transition::Fade);
    }
    // Every route except /login needs SignedIn. Unknown, which lasts through the pause in
    // getLoginStatus, also lands on the login page.
    if (_status != Status::SignedIn) {
        log(QStringLiteral("generateRoute(): CASE: USER NOT LOGGED IN. Trying to access route: ") + name);
        _routerModel.setCurrentRoute(QStringLiteral("/login"));
        return decision(QStringLiteral("/login"), QStringLiteral("LoginPage.qml"), QString(), false, Transition::Fade);
    }

    for (const RouteRow &row : routeTable) {
        if (name != QLatin1String(row.name))
            continue;
        log(QStringLiteral("generateRoute(): CASE: ") + QLatin1String(row.logCase));
        // An argument route without text, for example /details given an int, opens the error page
        // instead.
        if (row.textArgument && !isText(argument))
            return _errorRoute();
        // With the kiosk mark set, RouterModel keeps reporting /kiosk even though the requested
        // page opens.
        _routerModel.setCurrentRoute(_kioskMark ? QStringLiteral("/kiosk") : name);
        RouteDecision d = decision(name, QLatin1String(row.page), QLatin1String(row.title), row.navbar, row.transition);
        // What the page is given: placeholder pages show their title, argument routes get the text.
        if (QLatin1String(row.page) == QLatin1String("PlaceholderPage.qml"))
            d.properties.insert(QStringLiteral("routeTitle"), QLatin1String(row.title));
        if (row.textArgument) {
            d.argument = argument.toString();
            d.properties.insert(QStringLiteral("argument"), d.argument);
        }
        // The event selectors hand their choice to this router's selection action.
        if (name == u"/search-event-selector" || name == u"/settings-event-selector") {
            const EventSelector selector = name == u"/search-event-selector" ? EventSelector::Search : EventSelector::Settings;
            // As the int the page declares: QML in Qt 6.4 has no properties of an enum type.
            d.properties.insert(QStringLiteral("selector"), int(selector));
            // The selector page gets this router as a QObject, so it can answer through
            // eventSelected with its selector value.
            d.properties.insert(QStringLiteral("router"), QVariant::fromValue(static_cast<QObject *>(this)));
        }
        return d;
    }
    log(QStringLiteral("generateRoute(): CASE: DEFAULT"));
    return _errorRoute();
}

RouteDecision CustomAuthRouterState::_errorRoute()
{
    // The kiosk mark records "/kiosk" for every signed-in request, failed ones included.
    _routerModel.setCurrentRoute(_kioskMark ? QStringLiteral("/kiosk") : QStringLiteral("/error"));
    return decision(QStringLiteral("/error"), QStringLiteral("ErrorPage.qml"), QString(), false, Transition::Fade);
}

void CustomAuthRouterState::setStatus(Status status)
{
    // Only a return to Unknown with a navigator attached tears down. SignedIn and SignedOut keep
    // everything. Clearing the pending confirmation means a dialogue answered after sign-out runs
    // nothing.
    if (status == Status::Unknown && _navigatorAttached) {
        // The navigator goes with the whole history, open sheets and notices included.
        _navigation.detachNavigator(this);
        _navigatorAttached = false;
        _kioskOnView = false;
        _sheets.clear();
        _pendingConfirmation = nullptr;
    }
    _status = status;
    Q_EMIT statusChanged();
}

QCoro::Task<void> CustomAuthRouterState::getLoginStatus()
{
    // The coroutine can outlive the router, so self is checked after each await before members are
    // touched again.
    QPointer<CustomAuthRouterState> self(this);
    log(QStringLiteral("getLoginStatus()"));
    // Going to Unknown first detaches any attached navigator, so the old history is dropped before
    // the new status is known.
    setStatus(Status::Unknown);
    bool loggedIn = false;
    try {
        AuthService &auth = _auth;
        const AuthToken token = co_await auth.getAuthTokenFromLocalStorage();
        loggedIn = auth.isLoggedIn(token);
        // Nobody at the locked kiosk could sign in again: a sign-in near its end is renewed.
        const bool renew = self && !loggedIn && _kiosk.locked() && !token.refreshToken.isEmpty();
        if (renew) {
            log(QStringLiteral("getLoginStatus(): the kiosk is locked; renewing the sign-in"));
            // After the refresh, the token is read from storage again and judged anew. If anything
            // throws, loggedIn stays false and the catch treats it as signed out.
            co_await auth.refreshAuthToken(token);
            const AuthToken renewed = co_await auth.getAuthTokenFromLocalStorage();
            loggedIn = auth.isLoggedIn(renewed);
        }
    } catch (const std::exception &e) {
        // An unreadable store counts as signed out rather than leaving the spinner for ever.
        if (self)
            logError(QStringLiteral("getLoginStatus(): Ex: ") + exceptionText(e));
    }
    if (!self)
        co_return;
    log(QStringLiteral("getLoginStatus(): Is Logged In: ") + boolText(loggedIn));
    // Waits authPauseMs before publishing. When pauseFor reports false, the status stays Unknown.
    const bool elapsed = co_await pauseFor(this, std::chrono::milliseconds(authPauseMs));
    if (!elapsed)
        co_return;
    setStatus(loggedIn ? Status::SignedIn : Status::SignedOut);
}

QCoro::Task<void> CustomAuthRouterState::clearLoginStatus()
{
    log(QStringLiteral("clearLoginStatus()"));
    // Passes through Unknown first, which drops the navigator, its sheets and any pending
    // confirmation, then becomes SignedOut after the same pause.
    setStatus(Status::Unknown);
    const bool elapsed = co_await pauseFor(this, std::chrono::milliseconds(authPauseMs));
    if (!elapsed)
        co_return;
    setStatus(Status::SignedOut);
}

void CustomAuthRouterState::subscribeToAuthEvent()
{
    log(QStringLiteral("subscribeToAuthEvent()"));
    // A true event does not trust the event; it rereads the stored token. A false event signs out
    // without reading.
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
    // The kiosk's enabled flag is checked once, at construction. Enabling the kiosk later does not
    // set the mark here.
    if (!_kiosk.enabled())
        return;
    // The mark is never cleared in this class, so every later signed-in route of this router is
    // recorded as /kiosk.
    _kioskMark = true;
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/kiosk"));
}

void CustomAuthRouterState::navigatorReady()
{
    _navigation.attachNavigator(this);
    // Lets setStatus know there is a navigator to detach on the next return to Unknown.
    _navigatorAttached = true;
    // A new history starts at the kiosk while it is locked (a sign-in after a sign-out there).
    show(generateRoute(_kiosk.locked() ? QStringLiteral("/kiosk") : QStringLiteral("/")), true);
}

bool CustomAuthRouterState::kioskHolds() const
{
    // The kiosk holds when it was shown in this history or the kiosk model is locked; either one
    // is enough.
    return _kioskOnView || _kiosk.locked();
}

void CustomAuthRouterState::show(const RouteDecision &decision, bool replace)
{
    // A replace sets the on-view flag from the new root alone. A push can only set it, so pushing
    // another page on top of the kiosk keeps it held.
    const bool kiosk = decision.route == u"/kiosk";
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
    // The same sheet may be appended twice; sheetClosed removes every copy.
    _sheets.append(sheet);
}

void CustomAuthRouterState::sheetClosed(QObject *sheet)
{
    _sheets.removeAll(sheet);
    // Destroyed sheets leave null QPointers behind, and these are swept out here too.
    _sheets.removeAll(nullptr);
}

void CustomAuthRouterState::eventSelected(EventSelector selector, const QString &eventId, const QString &eventName)
{
    // An empty id clears both id and name, so no event is stored whatever name was passed.
    const bool chosen = !eventId.isEmpty();
    if (selector == EventSelector::Search) {
        _search.setEventId(chosen ? eventId : QString());
        _search.setEventName(chosen ? eventName : QString());
    } else {
        _clientCards.setEventId(chosen ? eventId : QString());
        _clientCards.setEventName(chosen ? eventName : QString());
        // Only the settings selector persists its choice. The search choice lives in SearchModel
        // alone.
        saveClientCardSettings(_clientCards.eventName());
    }
    _navigation.navigateBack();
}

void CustomAuthRouterState::saveClientCardSettings(const QString &eventName)
{
    log(QStringLiteral("saveClientCardSettings(): event: ") + logValue(eventName));
    // The saved values are read back from the model; the eventName parameter is only logged.
    ClientCardSettings settings{_clientCards.eventId(), _clientCards.eventName()};
    startDetached(QStringLiteral("saveClientCardSettings"), _clientCardSettings.setClientCardSettings(settings));
}

void CustomAuthRouterState::confirmDialogueAnswered(bool yes)
{
    // The action is taken out and the member cleared before running, because a moved-from
    // std::function has an unspecified state. The action may then open another confirmation
    // without losing its own.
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
    // Sheets are forgotten without being told to close.
    _sheets.clear();
    show(generateRoute(route), true);
}

bool CustomAuthRouterState::canPop() const
{
    // Going back never leaves the kiosk by removing it.
    if (kioskHolds())
        return false;
    // Destroyed sheets are skipped, and any live sheet means back can close it.
    for (const QPointer<QObject> &sheet : _sheets) {
        if (sheet)
            return true;
    }
    // A depth of 1 is the root page alone, which is never popped.
    return _depth > 1;
}

void CustomAuthRouterState::popRoute()
{
    if (kioskHolds()) {
        log(QStringLiteral("popRoute(): refused while the kiosk is open"));
        return;
    }
    // Back closes the topmost live sheet instead of popping a page, and dead entries are discarded
    // on the way. The sheet leaves the list here, so its later sheetClosed finds nothing to
    // remove.
    while (!_sheets.isEmpty()) {
        QPointer<QObject> sheet = _sheets.takeLast();
        if (sheet) {
            // Calls the sheet's "close" by name through the meta-object system, so a sheet needs
            // an invokable of that name.
            QMetaObject::invokeMethod(sheet, "close");
            return;
        }
    }
    Q_EMIT pop();
}

void CustomAuthRouterState::desktopBack()
{
    // Uses the same kiosk, sheet and depth rules as canPop, so a back key with nothing to return
    // to only logs.
    if (!canPop()) {
        log(QStringLiteral("desktopBack(): nothing to go back to"));
        return;
    }
    log(QStringLiteral("desktopBack()"));
    _navigation.navigateBack();
}

void CustomAuthRouterState::showConfirmDialogue(std::function<void()> onConfirm)
{
    // A new request replaces one still unanswered, whose action is then never run.
    _pendingConfirmation = std::move(onConfirm);
    Q_EMIT confirmDialogueRequested();
}
