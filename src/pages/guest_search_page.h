#pragma once

#include "modules/guest_search/guest_search_list_model.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class GuestService;
class LocalizationService;
class NavigationService;
class SearchModel;
class ThemeModel;

// Route "/search": the guests of the chosen event whose name matches the field, sorted by name;
// a tap opens the guest's details. The event and the last submitted text live in SearchModel, so
// they outlast the page. A search runs when the page opens, whenever the event or the submitted
// text is set (submit and reset set the text), and at no other time: not while typing.
//
// Searches that overlap are not cancelled, but only the answer of the search started last is
// shown: an older answer that arrives later would otherwise replace the newer list with results
// for a text or an event no longer on the screen.
class GuestSearchPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GuestSearchListModel *results READ results CONSTANT)
    // The search field's text; set to the submitted text whenever the search selection changes.
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    // The text of the search on view (the search model's): the bar's button clears it when there
    // is one, else searches what is typed.
    Q_PROPERTY(QString searchedText READ searchedText NOTIFY searchedTextChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY resultListChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
public:
    explicit GuestSearchPageState(QObject *parent = nullptr);
    ~GuestSearchPageState() override;

    GuestSearchListModel *results() { return &_results; }
    QString fieldText() const { return _fieldText; }
    QString searchedText() const;
    void setFieldText(const QString &text);
    bool empty() const { return _results.rowCount() == 0; }
    // "SEARCH.NO_GUEST_FOUND" with an event chosen, else "SEARCH.NO_EVENT_SELECTED".
    QString emptyText() const;

    // One search with the chosen event and the field's text; the result replaces the list unless
    // a newer search was started meanwhile or the page is gone.
    QCoro::Task<void> loadGuests();

    // The search bar's actions.
    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void reset();
    // The row at this position was tapped: its guest's details.
    Q_INVOKABLE void openGuest(int position);

Q_SIGNALS:
    void fieldTextChanged();
    void searchedTextChanged();
    void resultListChanged();
    void emptyTextChanged();

private:
    // The search selection changed: the field shows the submitted text and the search runs.
    void onSelectionChanged();
    void startSearch();
    void setGuests(QList<Guest> guests);
    void refreshContext();
    QString translate(const QString &key) const;

    SearchModel &_search;
    GuestService &_guests;
    NavigationService &_navigation;
    LocalizationService &_l10n;
    ThemeModel &_theme;

    GuestSearchListModel _results;
    QString _fieldText;
    // Counts the searches started; an answer is shown only while its search is the latest.
    quint64 _generation = 0;
};
