/*
 * Holds the guest records and one shared row context, and builds a GuestSearchRow each time data()
 * is asked for the single "row" role. New guests reset the whole model. A changed context only
 * reports every existing row as changed, so the view rebuilds the rows it shows.
 */
#include "guest_search_list_model.h"

GuestSearchListModel::GuestSearchListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void GuestSearchListModel::setGuests(QList<Guest> guests)
{
    beginResetModel();
    _guests = std::move(guests);
    endResetModel();
}

void GuestSearchListModel::setContext(GuestSearchRow::Context context)
{
    if (context == _context)
        return;
    _context = std::move(context);
    // An empty list has no row range to report, because index(0) to index(-1) would not be a valid
    // range.
    if (!_guests.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_guests.size()) - 1), {RowRole});
}

int GuestSearchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_guests.size());
}

QVariant GuestSearchListModel::data(const QModelIndex &index, int role) const
{
    if (role != RowRole || !index.isValid() || index.row() >= _guests.size())
        return {};
    return QVariant::fromValue(rowAt(index.row()));
}

QHash<int, QByteArray> GuestSearchListModel::roleNames() const
{
    return {{RowRole, "row"}};
}

GuestSearchRow GuestSearchListModel::rowAt(int position) const
{
    return GuestSearchRow::build(_guests.at(position), position, _context);
}
