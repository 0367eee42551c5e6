#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One drop-down of the settings screen: a check-in choice with its texts and what it offers.
struct SettingsChoiceView
{
    Q_GADGET
    QML_VALUE_TYPE(settingsChoiceView)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString infoText MEMBER infoText CONSTANT)
    Q_PROPERTY(QVariantList items MEMBER items CONSTANT)
public:
    // The choice's stored key, which the view hands back with the value chosen.
    QString key;
    // The drop-down's object name.
    QString name;
    QString title;
    QString infoText;
    // SelectItems, labels in the language in force.
    QVariantList items;
};
Q_DECLARE_METATYPE(SettingsChoiceView)

// The drop-downs of one section of the settings screen, for a Repeater: role "view" (the
// SettingsChoiceView) and role "chosenValue" (the stored text it shows). The rows stay when
// their texts or the values change, so a drop-down keeps its focus and its list while the user
// steps through it with the keyboard.
class SettingsChoiceList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings page")
public:
    enum Role { ViewRole = Qt::UserRole + 1, ChosenValueRole };

    explicit SettingsChoiceList(QObject *parent = nullptr);

    // New texts and items (language, label printer); the rows' values stay.
    void setViews(QList<SettingsChoiceView> views);
    // One value per row, in the rows' order.
    void setChosenValues(QStringList values);
    const QList<SettingsChoiceView> &views() const { return _views; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SettingsChoiceView> _views;
    QStringList _values;
};
