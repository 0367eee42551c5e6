#pragma once

#include "entities/quorvel/event/event.h"
#include "modules/event/event_row.h"
#include "modules/routing/custom_auth_router_state.h"
#include "services/local/logging_service.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

class EventService;
class LocalizationService;
class ThemeModel;

// Routes "/search-event-selector" and "/settings-event-selector": the account's events that can
// still be used, filtered by name on submit, and a row for "no event". A choice goes to the
// router's selection action for this selector, which stores it and goes back. Loads once, when
// the view has set the selector and the current event.
class EventSelectorPageState : public QObject, public QQmlParserStatus, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Which choice this is, as the route passes it.
    Q_PROPERTY(CustomAuthRouterState::EventSelector selector READ selector WRITE setSelector NOTIFY selectorChanged)
    Q_PROPERTY(QString currentEventId READ currentEventId WRITE setCurrentEventId NOTIFY rowsChanged)
    Q_PROPERTY(CustomAuthRouterState *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    // The events that pass the filter, as EventRows.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(EventRow noEventRow READ noEventRow NOTIFY rowsChanged)
    // Shown only while no event is kept: "FORMS.LOADING" until the list came (and after a failed
    // load), "EVENT.NO_ACTIVE_EVENTS" after.
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
public:
    // An event stays usable until seven days after its end.
    static constexpr qint64 graceMs = 604800LL * 1000;

    explicit EventSelectorPageState(QObject *parent = nullptr);

    CustomAuthRouterState::EventSelector selector() const { return _selector; }
    void setSelector(CustomAuthRouterState::EventSelector selector);
    QString currentEventId() const { return _currentEventId; }
    void setCurrentEventId(const QString &id);
    CustomAuthRouterState *router() const { return _router; }
    void setRouter(CustomAuthRouterState *router);
    QString fieldText() const { return _fieldText; }
    void setFieldText(const QString &text);
    QVariantList rows() const;
    EventRow noEventRow() const;
    bool emptyShown() const { return _events.isEmpty(); }
    QString emptyText() const;
    bool loaded() const { return _loaded; }
    const QList<Event> &events() const { return _events; }
    // The selector of the client card settings lists only events whose check-in this account runs.
    bool onlyAccountCheckin() const { return _selector == CustomAuthRouterState::EventSelector::Settings; }

    // Whether an event can be chosen at this moment: status "OK", not "OFFLINE", and, for events
    // with dates, an end whose seven days after lie strictly after now. log receives the lines
    // of the events left out and of those with dates.
    static bool isUsable(const Event &event, const QDateTime &now, const std::function<void(const QString &)> &log = {});
    // The search filter: with a text, the name contains it, both in lower case; an event
    // without name passes only while there is no text.
    static bool displayEvent(const Event &event, const QString &filter);

    QCoro::Task<void> loadEvents();
    // The search bar's actions: filter by the field's text, or empty it and show all.
    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void reset();
    // A row was tapped: the event at this position of rows, or (-1) the no-event row.
    Q_INVOKABLE void selectEvent(int position);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void selectorChanged();
    void routerChanged();
    void fieldTextChanged();
    void rowsChanged();

private:
    QList<Event> shownEvents() const;
    EventRow::Context context() const;

    EventService &_eventService;
    LocalizationService &_l10n;
    ThemeModel &_theme;
    QPointer<CustomAuthRouterState> _router;
    CustomAuthRouterState::EventSelector _selector = CustomAuthRouterState::EventSelector::Search;
    QString _currentEventId;
    QString _fieldText;
    // The text the list is filtered by: the field's text as last submitted.
    QString _filter;
    QList<Event> _events;
    bool _loaded = false;
};
