#pragma once

#include <QVariant>
#include <QVariantList>

// A list of view records as QML takes it for a Repeater's model: each record one value in a
// QVariantList (Qt 6.4's QML has no list<> of value types).
template<typename List>
QVariantList variantListOf(const List &records)
{
    QVariantList list;
    list.reserve(records.size());
    for (const auto &record : records)
        list.append(QVariant::fromValue(record));
    return list;
}
