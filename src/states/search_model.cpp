/*
 * Each setter stores its field and emits its signal without comparing, so bound views refresh even
 * on an equal value.
 */
#include "search_model.h"

SearchModel::SearchModel(QObject *parent)
    : QObject(parent)
{
}

void SearchModel::setEventId(const QString &value)
{
    _eventId = value;
    Q_EMIT eventIdChanged();
}

void SearchModel::setEventName(const QString &value)
{
    _eventName = value;
    Q_EMIT eventNameChanged();
}

void SearchModel::setSearchText(const QString &value)
{
    _searchText = value;
    Q_EMIT searchTextChanged();
}
