#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class NavigationService;

// The navigation bar below the framed pages: search, check-in, more.
class CustomNavbarState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    explicit CustomNavbarState(QObject *parent = nullptr);

    // 0 on "/search", 2 on "/menu", 1 on any other route.
    int currentIndex() const { return _currentIndex; }
    static int indexForRoute(const QString &route);

    Q_INVOKABLE void onSearchPressed();
    Q_INVOKABLE void onCheckinPressed();
    Q_INVOKABLE void onMorePressed();

Q_SIGNALS:
    void currentIndexChanged();

private:
    void getCurrentIndex();

    NavigationService &_navigation;
    int _currentIndex = 1;
};
