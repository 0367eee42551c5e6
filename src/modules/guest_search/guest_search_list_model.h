#pragma once

#include "modules/guest_search/guest_search_row.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The guest search results for the list view: one role, "row", a GuestSearchRow built when the
// view asks for it. A large event's ten thousand guests are kept as records; only the rows the
// view shows are ever built, so a new result costs one reset and a palette or language change
// one dataChanged.
class GuestSearchListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the guest search page")
public:
    enum Role { RowRole = Qt::UserRole + 1 };

    explicit GuestSearchListModel(QObject *parent = nullptr);

    // Takes the guests in the order given.
    void setGuests(QList<Guest> guests);
    const QList<Guest> &guests() const { return _guests; }
    void setContext(GuestSearchRow::Context context);
    const GuestSearchRow::Context &context() const { return _context; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = RowRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    GuestSearchRow rowAt(int position) const;

private:
    QList<Guest> _guests;
    GuestSearchRow::Context _context;
};
