#pragma once

#include "services/local/logging_service.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class KeyValueStore;

// The main window opens where and as large as it was left: the last windowed geometry and whether
// it was maximised are stored when the window closes and when the station quits, and applied
// before the window is first shown. Full screen (the kiosk) is never stored; the windowed geometry
// from before it is kept. A stored rectangle that no screen shows any more is moved onto one.
//
// Stored apart from everything else under "window/geometry" ("x,y,width,height", the window's
// content area in device-independent pixels) and "window/maximized" ("true" or "false").
class WindowGeometryKeeper : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // What a close would store now; invalid until the window has been windowed or restored.
    Q_PROPERTY(QRect windowedGeometry READ windowedGeometry NOTIFY windowedGeometryChanged)
public:
    static inline const QString geometryKey = QStringLiteral("window/geometry");
    static inline const QString maximizedKey = QStringLiteral("window/maximized");

    explicit WindowGeometryKeeper(QObject *parent = nullptr);
    ~WindowGeometryKeeper() override;

    QQuickWindow *window() const { return _window.data(); }
    // The first window set gets the stored geometry at once, so set it before the window shows.
    void setWindow(QQuickWindow *window);
    QRect windowedGeometry() const { return _windowed.value_or(QRect()); }

    // Stores the last windowed geometry and whether the window is (or was, before full screen)
    // maximised.
    Q_INVOKABLE void save();

    // "x,y,width,height" to a rectangle; nullopt for anything else, including coordinates no
    // desktop has.
    static std::optional<QRect> parse(const QString &text);
    static QString format(const QRect &rect);
    // Where a stored rectangle may open, given the available areas of the screens (the primary
    // first): unchanged when the screens show all of it; moved and, if need be, shrunk onto the
    // screen that shows most of it; onto the primary screen when none shows any of it. Nullopt
    // for an empty rectangle or one larger than all screens together.
    static std::optional<QRect> fit(const QRect &saved, const QList<QRect> &screens);
    // The first start's window: its default size when that fits the primary screen's available
    // area (nullopt: the window system places it); otherwise shrunk to that area and centred on
    // it, as on a small screen or a desktop scaled to 150 % or 200 %.
    static std::optional<QRect> firstPlacement(const QSize &wanted, const QRect &available);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void windowChanged();
    void windowedGeometryChanged();

private:
    void restore();
    void followVisibility();
    void captureWindowed();

    KeyValueStore &_store;
    QPointer<QQuickWindow> _window;
    bool _restored = false;
    std::optional<QRect> _windowed;
    bool _maximized = false;
    // A geometry change is taken on the next turn of the event loop, once a state change that came
    // with it (the desktop maximising the window) has been seen.
    QTimer _capture;
};
