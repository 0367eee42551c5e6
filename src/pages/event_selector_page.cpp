/*
 * Backs the event choice page: once QML has set its properties, it loads the account's events,
 * keeps those isUsable accepts, and shows them as EventRows filtered by the last submitted text.
 * Every change that alters the rows (the load, the filter, the current event, the language, the
 * palette) emits rowsChanged, and the view then reads rows, noEventRow and the empty text again. A
 * tap maps the row position back through the same filtered list. It hands the event id and name,
 * or empty ones for no event, to the router together with this page's selector.
 */
#include "event_selector_page.h"

#include "base/exceptions.h"
#include "di/locator.h"
#include "modules/routing/custom_auth_router_state.h"
#include "services/quorvel/event_service.h"
#include "services/quorvel/localization_service.h"
#include "states/theme_model.h"

EventSelectorPageState::EventSelectorPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("EventSelectorPage"))
    , _eventService(getIt<EventService>())
    , _l10n(getIt<LocalizationService>())
    , _theme(getIt<ThemeModel>())
{
    // Rows hold translated texts and theme colours, so a new palette or language table only needs
    // rowsChanged for the view to rebuild them.
    connect(&_theme, &ThemeModel::configChanged, this, &EventSelectorPageState::rowsChanged);
    connect(&_l10n, &LocalizationService::tableChanged, this, &EventSelectorPageState::rowsChanged);
}

void EventSelectorPageState::componentComplete()
{
    // Runs after QML has set the properties, so onlyAccountCheckin sees the route's selector; the
    // list is loaded once, and a later selector change does not reload it.
    startDetached(QStringLiteral("loadEvents"), loadEvents());
}

void EventSelectorPageState::setSelector(CustomAuthRouterState::EventSelector selector)
{
    if (_selector == selector)
        return;
    _selector = selector;
    Q_EMIT selectorChanged();
}

void EventSelectorPageState::setCurrentEventId(const QString &id)
{
    if (_currentEventId == id)
        return;
    _currentEventId = id;
    // Emits rowsChanged rather than a signal of its own, because which row is marked depends on
    // the current id.
    Q_EMIT rowsChanged();
}

void EventSelectorPageState::setRouter(CustomAuthRouterState *router)
{
    if (_router == router)
        return;
    _router = router;
    Q_EMIT routerChanged();
}

void EventSelectorPageState::setFieldText(const QString &text)
{
    if (_fieldText == text)
        return;
    _fieldText = text;
    Q_EMIT fieldTextChanged();
}

EventRow::Context EventSelectorPageState::context() const
{
    return {_theme.config(), [this](const QString &key) { return _l10n.translate(key); }};
}

QList<Event> EventSelectorPageState::shownEvents() const
{
    QList<Event> shown;
    for (const Event &event : _events)
        if (displayEvent(event, _filter))
            shown.append(event);
    return shown;
}

QVariantList EventSelectorPageState::rows() const
{
    const EventRow::Context c = context();
    QVariantList rows;
    for (const Event &event : shownEvents())
        rows.append(QVariant::fromValue(EventRow::build(event, !event.id.isEmpty() && event.id == _currentEventId, c)));
    return rows;
}

EventRow EventSelectorPageState::noEventRow() const
{
    return EventRow::noEvent(_currentEventId.isEmpty(), context());
}

QString EventSelectorPageState::emptyText() const
{
    return _l10n.translate(_loaded ? QStringLiteral("EVENT.NO_ACTIVE_EVENTS") : QStringLiteral("FORMS.LOADING"));
}

bool EventSelectorPageState::isUsable(const Event &event, const QDateTime &now, const std::function<void(const QString &)> &log)
{
    auto line = [&log](const QString &text) {
        if (log)
            log(text);
    };
    if (event.status != u"OK" || event.visibility == u"OFFLINE") {
        line(QStringLiteral("loadEvents(): Event: ") + event.displayName + QStringLiteral(" - status: ") + event.status
             + QStringLiteral(" - visibility: ") + event.visibility);
        return false;
    }
    // Events without dates pass on status alone; a useDate that is anything but true counts as no
    // dates.
    if (event.useDate != true)
        return true;
    if (!event.endDate) {
        line(QStringLiteral("loadEvents(): Event: ") + event.displayName + QStringLiteral(" - Id: ") + event.id
             + QStringLiteral(" - useDate: true - endDate: null - isCurrent: false"));
        return false;
    }
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(*event.endDate);
    // The comparison is strict: an event that ended six days ago is current, while one that ended
    // exactly seven days ago to the millisecond, or eight days ago, is not.
    const bool current = end.addMSecs(graceMs) > now;
    line(QStringLiteral("loadEvents(): Event: ") + event.displayName + QStringLiteral(" - Id: ") + event.id + QStringLiteral(" - useDate: true")
         + QStringLiteral(" - endDate: ") + end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
         + QStringLiteral(" - isCurrent: ") + boolText(current));
    return current;
}

bool EventSelectorPageState::displayEvent(const Event &event, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    if (event.displayName.isEmpty())
        return false;
    // Example: the filter "Gala" keeps "Spring gala night", since both sides are lower-cased
    // before the substring test.
    return event.displayName.toLower().contains(filter.toLower());
}

QCoro::Task<void> EventSelectorPageState::loadEvents()
{
    // The guard tells whether the page was destroyed while the request was pending; members are
    // touched only while it is still set.
    QPointer<EventSelectorPageState> self(this);
    log(QStringLiteral("loadEvents()"));
    EventService &events = _eventService;
    QList<Event> all;
    try {
        all = co_await events.getEvents(onlyAccountCheckin());
    } catch (const std::exception &e) {
        // The list stays empty and "loading" stays on the screen; "no event" still works.
        if (self) {
            logError(QStringLiteral("loadEvents(): Error: loading the events failed"));
            logError(QStringLiteral("loadEvents(): Ex: ") + exceptionText(e));
        }
        co_return;
    }
    if (!self)
        co_return;
    const QDateTime now = QDateTime::currentDateTime();
    QList<Event> kept;
    for (const Event &event : all)
        if (isUsable(event, now, [this](const QString &line) { log(line); }))
            kept.append(event);
    // The filter is not applied here; shownEvents applies it each time the rows are read, so
    // submit and reset need no reload.
    _events = kept;
    _loaded = true;
    Q_EMIT rowsChanged();
}

void EventSelectorPageState::submit(const QString &text)
{
    log(QStringLiteral("onSubmit(): ") + logValue(text));
    // Typing only changes the field text; the list changes on submit, when the text becomes the
    // filter.
    setFieldText(text);
    _filter = text;
    Q_EMIT rowsChanged();
}

void EventSelectorPageState::reset()
{
    log(QStringLiteral("onResetButtonPressed()"));
    setFieldText(QString());
    _filter.clear();
    Q_EMIT rowsChanged();
}

void EventSelectorPageState::selectEvent(int position)
{
    const QList<Event> shown = shownEvents();
    // Positions count in the filtered list the view shows, so the same shownEvents call maps them
    // back; -1 or any out-of-range position means no event and is sent as an empty id and name.
    const bool none = position < 0 || position >= shown.size();
    const QString id = none ? QString() : shown.at(position).id;
    const QString name = none ? QString() : shown.at(position).displayName;
    log(QStringLiteral("selectEvent(): ") + (id.isEmpty() ? QStringLiteral("null") : id));
    // The router is held by a QPointer, so it reads null if QML never set it or it was destroyed;
    // the choice is then dropped with an error line.
    if (!_router) {
        logError(QStringLiteral("selectEvent(): Error: no router to hand the choice to"));
        return;
    }
    _router->eventSelected(_selector, id, name);
}
