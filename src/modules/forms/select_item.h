#pragma once

#include "entities/settings/check_in_settings_enums.h"
#include "modules/layout/variant_list.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// One entry of a CustomSelect: the stored text it stands for and its label.
struct SelectItem
{
    Q_GADGET
    QML_VALUE_TYPE(selectItem)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
public:
    QString value;
    QString label;

    bool operator==(const SelectItem &) const = default;
};
Q_DECLARE_METATYPE(SelectItem)

// The items of a settings drop-down: each value's stored text, labelled with its translated title.
template<typename E>
QList<SelectItem> selectItemsOf(const QList<E> &values, const std::function<QString(const QString &)> &translate)
{
    QList<SelectItem> items;
    for (E value : values)
        items.append({enumStoredText(value), translate(enumTitleKey(value))});
    return items;
}

inline QVariantList selectItemsForView(const QList<SelectItem> &items)
{
    return variantListOf(items);
}
