/*
 * Remembers the main window's windowed geometry and maximised flag in the key-value store and
 * restores them on the next start. setWindow restores them once, for the first window only. It
 * then follows moves and resizes through a zero-interval single-shot timer, so a burst of changes
 * is captured once, and only while the window is windowed. save writes both values on the window's
 * Close event and again at aboutToQuit. parse, format, firstPlacement and fit work on their
 * arguments alone; fit moves a stored rectangle back onto the current screens.
 */
#include "window_geometry_keeper.h"

#include "di/locator.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <algorithm>

namespace {
// Far beyond any desktop; keeps sums of coordinates and sizes within int.
constexpr int maxCoordinate = 1 << 20;

QList<QRect> availableScreens()
{
    QList<QRect> screens;
    // The primary screen comes first, so fit falls back to it when no screen overlaps the stored
    // rectangle.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    }
    return screens;
}
} // namespace

WindowGeometryKeeper::WindowGeometryKeeper(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("WindowGeometryKeeper"))
    , _store(getIt<KeyValueStore>())
{
    _capture.setSingleShot(true);
    _capture.setInterval(0);
    connect(&_capture, &QTimer::timeout, this, &WindowGeometryKeeper::captureWindowed);
    // Saving at quit as well covers a quit that does not close the window first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowGeometryKeeper::save);
}

WindowGeometryKeeper::~WindowGeometryKeeper()
{
    if (_window)
        _window->removeEventFilter(this);
}

void WindowGeometryKeeper::setWindow(QQuickWindow *window)
{
    if (_window == window)
        return;
    if (_window) {
        _window->removeEventFilter(this);
        disconnect(_window, nullptr, this, nullptr);
    }
    _window = window;
    if (_window) {
        // Restoring only once keeps a later window from being moved to the stored place again.
        if (!_restored) {
            _restored = true;
            restore();
        }
        _window->installEventFilter(this);
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            connect(_window, signal, &_capture, qOverload<>(&QTimer::start));
        connect(_window, &QWindow::visibilityChanged, this, &WindowGeometryKeeper::followVisibility);
        // Called now so the flag and the timer match a window that is already maximised or shown.
        followVisibility();
    }
    Q_EMIT windowChanged();
}

void WindowGeometryKeeper::restore()
{
    const std::optional<QString> storedText = _store.getString(geometryKey);
    // With nothing stored, a default size larger than the primary screen is shrunk and centred on
    // that screen.
    if (!storedText) {
        QScreen *primary = QGuiApplication::primaryScreen();
        const std::optional<QRect> first = primary ? firstPlacement(_window->size(), primary->availableGeometry()) : std::nullopt;
        if (first) {
            log(QStringLiteral("restore(): the window's default size is larger than the screen, opening at ") + format(*first));
            _window->setGeometry(*first);
        }
    }
    if (const std::optional<QString> &text = storedText) {
        const std::optional<QRect> stored = parse(*text);
        const std::optional<QRect> placed = stored ? fit(*stored, availableScreens()) : std::nullopt;
        if (!stored) {
            logError(QStringLiteral("restore(): Error: the stored window geometry '") + *text + QStringLiteral("' is broken, ignored"));
        } else if (!placed) {
            logError(QStringLiteral("restore(): Error: the stored window geometry ") + *text
                     + QStringLiteral(" fits no screen, ignored"));
        } else {
            if (*placed != *stored)
                log(QStringLiteral("restore(): the stored window geometry ") + *text + QStringLiteral(" lies off the screens, opening at ")
                    + format(*placed));
            _window->setGeometry(*placed);
            // Set here as well, so a window that stays maximised still saves its restored windowed
            // geometry.
            _windowed = *placed;
            Q_EMIT windowedGeometryChanged();
        }
    }
    const QString maximized = _store.getString(maximizedKey).value_or(QString());
    // Only the exact text "true" maximises; anything else counts as false, and only a non-empty
    // text other than "false" is logged.
    _maximized = maximized == u"true";
    if (!maximized.isEmpty() && !_maximized && maximized != u"false")
        logError(QStringLiteral("restore(): Error: the stored '") + maximizedKey + QStringLiteral("' is neither true nor false, ignored"));
    // Shown maximised straight away; the windowed geometry stays for un-maximising. Through the
    // QML window's own property: before it first shows, it replaces the window state with the
    // platform's default.
    if (_maximized)
        _window->setProperty("visibility", QVariant::fromValue(QWindow::Maximized));
}

void WindowGeometryKeeper::followVisibility()
{
    switch (_window->visibility()) {
    case QWindow::Windowed:
        _maximized = false;
        _capture.start();
        break;
    case QWindow::Maximized:
        _maximized = true;
        _capture.stop();
        break;
    default:
        // Full screen (the kiosk), minimised, hidden: what was before stays.
        _capture.stop();
        break;
    }
}

void WindowGeometryKeeper::captureWindowed()
{
    if (!_window || _window->visibility() != QWindow::Windowed)
        return;
    const QRect geometry = _window->geometry();
    if (_windowed == geometry)
        return;
    _windowed = geometry;
    Q_EMIT windowedGeometryChanged();
}

void WindowGeometryKeeper::save()
{
    if (_window) {
        // Refreshed first, since a pending capture may not have run before the window closes.
        followVisibility();
        captureWindowed();
    }
    // The geometry is written only once it is known; the maximised flag is written every time.
    if (_windowed)
        _store.setString(geometryKey, format(*_windowed));
    _store.setString(maximizedKey, _maximized ? QStringLiteral("true") : QStringLiteral("false"));
}

bool WindowGeometryKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == _window)
        save();
    return QObject::eventFilter(watched, event);
}

std::optional<QRect> WindowGeometryKeeper::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        // The bound keeps later sums such as x plus width within int; for example, 2000000 is
        // rejected.
        if (!ok || values[i] < -maxCoordinate || values[i] > maxCoordinate)
            return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QString WindowGeometryKeeper::format(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

std::optional<QRect> WindowGeometryKeeper::firstPlacement(const QSize &wanted, const QRect &available)
{
    // Returns nothing when the wanted size fits, for example 800x600 on a 1920x1040 screen, or
    // when the screen is empty. A wanted size of 2000x600 becomes 1920x600, centred on the screen.
    if (available.isEmpty() || (wanted.width() <= available.width() && wanted.height() <= available.height()))
        return std::nullopt;
    QRect placed(QPoint(), wanted.boundedTo(available.size()));
    placed.moveCenter(available.center());
    return placed;
}

std::optional<QRect> WindowGeometryKeeper::fit(const QRect &saved, const QList<QRect> &screens)
{
    if (screens.isEmpty() || saved.width() <= 0 || saved.height() <= 0)
        return std::nullopt;
    QRect desktop;
    QRegion shown;
    for (const QRect &screen : screens) {
        desktop |= screen;
        shown += screen;
    }
    // A rectangle larger than the screens' bounding box cannot be placed at all.
    if (saved.width() > desktop.width() || saved.height() > desktop.height())
        return std::nullopt;
    // The rectangle is kept unchanged when every pixel lies on some screen, even across several
    // screens.
    if ((QRegion(saved) - shown).isEmpty())
        return saved;

    const QRect *target = &screens.first();
    qint64 largest = 0;
    for (const QRect &screen : screens) {
        const QRect common = screen & saved;
        const qint64 area = qint64(common.width()) * common.height();
        // Picks the screen sharing the largest area with the rectangle; the strict comparison
        // keeps the earlier screen on ties.
        if (area > largest) {
            largest = area;
            target = &screen;
        }
    }
    // The size is clipped to the chosen screen, for example 2500x900 on a 1920x1080 screen becomes
    // 1920x900.
    QRect placed(QPoint(), saved.size().boundedTo(target->size()));
    if (largest == 0) {
        placed.moveCenter(target->center());
    } else {
        // Clamped so the window stays inside the target screen, for example x 1900 with width 400
        // on a screen spanning 0 to 1919 becomes 1520.
        placed.moveTopLeft({std::clamp(saved.x(), target->left(), target->right() - placed.width() + 1),
                            std::clamp(saved.y(), target->top(), target->bottom() - placed.height() + 1)});
    }
    return placed;
}
