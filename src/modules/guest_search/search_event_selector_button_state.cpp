/*
 * Supplies the label and the press action of the search page's event button. The label is read on
 * demand from SearchModel and LocalizationService. labelChanged is emitted again whenever the
 * event id, the event name or the translation table changes, so the view reads the label anew.
 */
#include "search_event_selector_button_state.h"

#include "di/locator.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/localization_service.h"
#include "states/search_model.h"

SearchEventSelectorButtonState::SearchEventSelectorButtonState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("SearchEventSelectorButton"))
    , _search(getIt<SearchModel>())
    , _navigation(getIt<NavigationService>())
    , _l10n(getIt<LocalizationService>())
{
    connect(&_search, &SearchModel::eventIdChanged, this, &SearchEventSelectorButtonState::labelChanged);
    connect(&_search, &SearchModel::eventNameChanged, this, &SearchEventSelectorButtonState::labelChanged);
    connect(&_l10n, &LocalizationService::tableChanged, this, &SearchEventSelectorButtonState::labelChanged);
}

QString SearchEventSelectorButtonState::label() const
{
    if (_search.eventId().isEmpty())
        return _l10n.translate(QStringLiteral("SEARCH.SELECT_EVENT_BUTTON"));
    if (_search.eventName().isEmpty())
        return _l10n.translate(QStringLiteral("EVENT.NO_NAME"));
    return _search.eventName();
}

void SearchEventSelectorButtonState::pressed()
{
    log(QStringLiteral("pressed(): eventId: ") + logValue(_search.eventId()));
    // The current event id is passed as the route argument even when it is empty, that is, when no
    // event is chosen.
    _navigation.navigateToNamedRoute(QStringLiteral("/search-event-selector"), _search.eventId());
}
