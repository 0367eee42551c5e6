/*
 * A list model whose rows are the views, with each row's chosen value kept in a parallel list of
 * the same length. A change in the number of rows resets the model. Otherwise only changed roles
 * are reported, so the Repeater keeps its delegates.
 */
#include "settings_choice_list.h"

SettingsChoiceList::SettingsChoiceList(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SettingsChoiceList::setViews(QList<SettingsChoiceView> views)
{
    // Only a new row count rebuilds the delegates; resize fills new rows with empty values and
    // drops the values past the end.
    if (views.size() != _views.size()) {
        beginResetModel();
        _views = std::move(views);
        _values.resize(_views.size());
        endResetModel();
        return;
    }
    _views = std::move(views);
    if (!_views.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_views.size()) - 1), {ViewRole});
}

void SettingsChoiceList::setChosenValues(QStringList values)
{
    // Pads a short list with empty strings and cuts a long one, so extra values are ignored and a
    // missing value clears its row.
    values.resize(_views.size());
    for (int row = 0; row < int(_values.size()); ++row) {
        if (_values[row] == values[row])
            continue;
        _values[row] = values[row];
        Q_EMIT dataChanged(index(row), index(row), {ChosenValueRole});
    }
}

int SettingsChoiceList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_views.size());
}

QVariant SettingsChoiceList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _views.size())
        return {};
    if (role == ViewRole)
        return QVariant::fromValue(_views.at(index.row()));
    if (role == ChosenValueRole)
        return _values.at(index.row());
    return {};
}

QHash<int, QByteArray> SettingsChoiceList::roleNames() const
{
    return {{ViewRole, "view"}, {ChosenValueRole, "chosenValue"}};
}
