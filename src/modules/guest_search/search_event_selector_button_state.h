#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LocalizationService;
class NavigationService;
class SearchModel;

// The search's event button: the chosen event's name, or the call to choose one; pressing it
// opens the event selector with the chosen event's id. Follows the search selection and the
// language.
class SearchEventSelectorButtonState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
public:
    explicit SearchEventSelectorButtonState(QObject *parent = nullptr);

    // "SEARCH.SELECT_EVENT_BUTTON" while no event is chosen; the event's name once one is, or
    // "EVENT.NO_NAME" for a chosen event without one (an empty button would say nothing).
    QString label() const;

    Q_INVOKABLE void pressed();

Q_SIGNALS:
    void labelChanged();

private:
    SearchModel &_search;
    NavigationService &_navigation;
    LocalizationService &_l10n;
};
