/*
 * Exposes the locator's theme, router and kiosk models to QML as named singletons, so QML and C++
 * share one instance of each. Each foreign struct's create function hands the engine the locator's
 * object through the shared template, which first marks the object as C++-owned.
 */
#pragma once

#include "di/locator.h"
#include "states/kiosk_model.h"
#include "states/router_model.h"
#include "states/theme_model.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// QML reaches the registry's state models through these singletons; the registry keeps ownership.
template<typename T>
T *registryInstanceForQml(QJSEngine *engine)
{
    T *instance = &getIt<T>();
    // Without C++ ownership, the JavaScript engine could delete the locator's object when it
    // collects the singleton.
    engine->setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

struct ThemeModelForeign
{
    Q_GADGET
    QML_FOREIGN(ThemeModel)
    QML_NAMED_ELEMENT(ThemeModel)
    QML_SINGLETON
public:
    static ThemeModel *create(QQmlEngine *, QJSEngine *engine) { return registryInstanceForQml<ThemeModel>(engine); }
};

struct RouterModelForeign
{
    Q_GADGET
    QML_FOREIGN(RouterModel)
    QML_NAMED_ELEMENT(RouterModel)
    QML_SINGLETON
public:
    static RouterModel *create(QQmlEngine *, QJSEngine *engine) { return registryInstanceForQml<RouterModel>(engine); }
};

struct KioskModelForeign
{
    Q_GADGET
    QML_FOREIGN(KioskModel)
    QML_NAMED_ELEMENT(KioskModel)
    QML_SINGLETON
public:
    static KioskModel *create(QQmlEngine *, QJSEngine *engine) { return registryInstanceForQml<KioskModel>(engine); }
};
