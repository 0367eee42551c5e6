#pragma once

#include "quorvel_scanner.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

// Helpers for tests that drive the station's QML. Only tests that link the user interface
// include this header.

// A tap in the middle of the item.
inline void clickItem(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Types as a keyboard-wedge scanner does: one key event per character, carrying the character
// (keyClicks exists for widgets only, and keyClick takes Latin-1 only).
inline void typeText(QQuickWindow *window, const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// Saves the window under QUORVEL_SCREENSHOT_DIR (the temporary folder when unset) as NAME.png
// and returns the file's path, empty when it could not be written.
inline QString saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window->grabWindow().save(path) ? path : QString();
}

// The item of that name at or below `item` in the visual tree: what a Repeater or a Loader made
// hangs there, not among the QObject children that findChild searches.
inline QQuickItem *findItemDeep(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItemDeep(child, name))
            return found;
    return nullptr;
}

// Finding, tapping, typing and screenshots on one window; the helpers below share it.
struct WindowDriver
{
    virtual QQuickWindow *view() const = 0;

    template<typename T = QQuickItem>
    T *find(const char *name) const
    {
        return view()->findChild<T *>(QString::fromLatin1(name));
    }
    // Searches the visual tree, so it also finds what Repeaters made.
    QQuickItem *findDeep(const char *name) const { return findItemDeep(view()->contentItem(), QString::fromLatin1(name)); }
    void click(QQuickItem *item) const { clickItem(view(), item); }
    void type(const QString &text) const { typeText(view(), text); }
    QString save(const QString &name) const { return saveScreenshot(view(), name); }

protected:
    ~WindowDriver() = default;
};

// A window made from QML text on a fresh engine that is prepared like the station's.
struct QmlWindow : WindowDriver
{
    explicit QmlWindow(const QByteArray &qml, const QString &fileName = QStringLiteral("ui-test.qml"))
    {
        QuorvelScanner::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/QuorvelCheckin/") + fileName));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window)
            qWarning() << component.errors();
    }
    QQuickWindow *view() const override { return window.get(); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

// The whole station as it starts: the root window of Main.qml on an application engine.
struct StationWindow : WindowDriver
{
    StationWindow()
    {
        if (QuorvelScanner::load(engine) && !engine.rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    }
    QQuickWindow *view() const override { return window; }

    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
};
