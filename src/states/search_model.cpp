#include "search_model.h"

SearchModel::SearchModel(QObject *parent)
    : QObject(parent)
{
}

void SearchModel::setEventId(const QString &value)
{
    if (_eventId == value)
        return;
    _eventId = value;
    Q_EMIT eventIdChanged();
}

void SearchModel::setEventName(const QString &value)
{
    if (_eventName == value)
        return;
    _eventName = value;
    Q_EMIT eventNameChanged();
}

void SearchModel::setSearchText(const QString &value)
{
    if (_searchText == value)
        return;
    _searchText = value;
    Q_EMIT searchTextChanged();
}
