/*
 * Keeps the guest list for the chosen event in step with the shared SearchModel. The model's event
 * id and submitted text drive every search, and _fieldText is the page's own copy that the view
 * edits while typing. Each change of event or submitted text copies the submitted text into the
 * field, refreshes the empty message and starts loadGuests. submit and reset only write the model
 * and leave the search to its signals. loadGuests numbers each search in _generation and shows an
 * answer only if the page still exists and no later search began. Theme and translation changes
 * rebuild the results model's row context.
 */
#include "guest_search_page.h"

#include "base/exceptions.h"
#include "di/locator.h"
#include "platform/log_sink.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/guest_service.h"
#include "services/quorvel/localization_service.h"
#include "states/search_model.h"
#include "states/theme_model.h"

#include <QPointer>

namespace {
// Shared by the page's own log and by sinkLog, which the search task uses once the page may be
// destroyed.
const QString tag = QStringLiteral("GuestSearchPage");
} // namespace

GuestSearchPageState::GuestSearchPageState(QObject *parent)
    : QObject(parent)
    , Loggable(tag)
    , _search(getIt<SearchModel>())
    , _guests(getIt<GuestService>())
    , _navigation(getIt<NavigationService>())
    , _l10n(getIt<LocalizationService>())
    , _theme(getIt<ThemeModel>())
{
    log(QStringLiteral("initState()"));
    // Coming back to the page shows the text last submitted, because it is kept in the model and
    // not here.
    _fieldText = _search.searchText();
    // The row context is set before the first search, so rows never exist without texts and theme.
    refreshContext();
    // The event's name alone changes no result: it is set together with the id, whose change
    // runs the search, so choosing an event searches once.
    connect(&_search, &SearchModel::eventIdChanged, this, &GuestSearchPageState::onSelectionChanged);
    connect(&_search, &SearchModel::searchTextChanged, this, &GuestSearchPageState::onSelectionChanged);
    // Forwarded so bindings on searchedText follow the model.
    connect(&_search, &SearchModel::searchTextChanged, this, &GuestSearchPageState::searchedTextChanged);
    connect(&_theme, &ThemeModel::configChanged, this, &GuestSearchPageState::refreshContext);
    // The empty message goes through translate as well, so it must be re-announced along with the
    // rows.
    connect(&_l10n, &LocalizationService::tableChanged, this, [this] {
        refreshContext();
        Q_EMIT emptyTextChanged();
    });
    // The first search uses whatever event is already stored; with none it only empties the list.
    startSearch();
}

GuestSearchPageState::~GuestSearchPageState()
{
    log(QStringLiteral("dispose()"));
}

QString GuestSearchPageState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

QString GuestSearchPageState::searchedText() const
{
    return _search.searchText();
}

void GuestSearchPageState::setFieldText(const QString &text)
{
    // onSelectionChanged calls this on every change, and the guard keeps an equal text from
    // notifying the view.
    if (_fieldText == text)
        return;
    _fieldText = text;
    Q_EMIT fieldTextChanged();
}

QString GuestSearchPageState::emptyText() const
{
    // The no-event message wins whatever the text is.
    return translate(_search.eventId().isEmpty() ? QStringLiteral("SEARCH.NO_EVENT_SELECTED") : QStringLiteral("SEARCH.NO_GUEST_FOUND"));
}

void GuestSearchPageState::refreshContext()
{
    // Rebuilt on each theme or translation change so the rows follow both.
    _results.setContext({_theme.config(), GuestSearchRow::Texts::from([this](const QString &key) { return translate(key); }), _theme.extras()});
}

void GuestSearchPageState::onSelectionChanged()
{
    // Text typed but not submitted is replaced when the event changes.
    setFieldText(_search.searchText());
    Q_EMIT emptyTextChanged();
    startSearch();
}

void GuestSearchPageState::startSearch()
{
    // Not awaited; overlapping searches are settled by the generation check in loadGuests.
    startDetached(QStringLiteral("loadGuests"), loadGuests());
}

void GuestSearchPageState::setGuests(QList<Guest> guests)
{
    // Emitted on every set, which also re-evaluates the empty property.
    _results.setGuests(std::move(guests));
    Q_EMIT resultListChanged();
}

QCoro::Task<void> GuestSearchPageState::loadGuests()
{
    QPointer<GuestSearchPageState> self(this);
    log(QStringLiteral("loadGuests()"));
    // Numbered before any suspension. Search A takes 1 and B takes 2; if A answers after B
    // started, 1 != 2 and A's list is dropped.
    const quint64 generation = ++_generation;
    const QString eventId = _search.eventId();
    // The field, not the model's text; both hold the submitted text whenever this runs from
    // onSelectionChanged or the constructor.
    const QString text = _fieldText;
    // The generation was still raised, so any search still running is discarded too.
    if (eventId.isEmpty()) {
        setGuests({});
        co_return;
    }
    QList<Guest> guests;
    try {
        guests = co_await _guests.searchGuests(eventId, text);
    } catch (const std::exception &e) {
        // Through the sink: the page may be gone by now, the logging service is not.
        sinkLog(LogLevel::Error, tag, QStringLiteral("loadGuests(): Error loading guests"));
        sinkLog(LogLevel::Error, tag, QStringLiteral("loadGuests(): Ex: ") + exceptionText(e));
        // A failed search shows the same empty list as a search with no match.
        guests.clear();
    }
    // Checked before _generation is read, because that member is gone with the page.
    if (!self) {
        sinkLog(LogLevel::Info, tag, QStringLiteral("loadGuests(): the page was closed, dropping the result for: ") + logValue(text));
        co_return;
    }
    if (generation != _generation) {
        log(QStringLiteral("loadGuests(): a newer search is under way, dropping the result for: ") + logValue(text));
        co_return;
    }
    // Guests without a name are sorted by the translated no-name label.
    GuestSearchRow::sortBySortText(guests, translate(QStringLiteral("SCANNER.GUEST_WITHOUT_NAME")));
    setGuests(std::move(guests));
    log(QStringLiteral("loadGuests(): Search: ") + logValue(text));
}

void GuestSearchPageState::submit(const QString &text)
{
    log(QStringLiteral("onSubmit(): ") + logValue(text));
    // No search starts here; it runs from the model's searchTextChanged connection.
    _search.setSearchText(text);
}

void GuestSearchPageState::reset()
{
    log(QStringLiteral("onResetButtonPressed()"));
    // The field is cleared directly as well, so it empties even if the model sends no change.
    setFieldText(QString());
    _search.setSearchText(QString());
}

void GuestSearchPageState::openGuest(int position)
{
    // A tap on a row that no longer exists does nothing.
    if (position < 0 || position >= _results.rowCount())
        return;
    const std::optional<QString> &id = _results.guests().at(position).id;
    // A guest the server sent without id has no details page to open.
    if (!id || id->isEmpty()) {
        log(QStringLiteral("openGuest(): the guest at %1 has no id").arg(position));
        return;
    }
    log(QStringLiteral("openGuest(): ") + logValue(*id));
    _navigation.navigateToNamedRoute(QStringLiteral("/details"), *id);
}
