#include "keyboard_focus_state.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
// Room kept between a control scrolled into view and the edge of its list.
constexpr qreal scrollMargin = 16;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// -1: up or left (back), 1: down or right (on), 0: no arrow.
int arrowDirection(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return 1;
    default:
        return 0;
    }
}

QString focusKeyOf(const QQuickItem *item)
{
    return item ? item->property("focusKey").toString() : QString();
}

QQuickItem *findByFocusKey(QQuickItem *item, const QString &key)
{
    if (!item->isVisible())
        return nullptr;
    if (focusKeyOf(item) == key && KeyboardFocusState::takesRing(item))
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findByFocusKey(child, key))
            return found;
    return nullptr;
}

bool isButton(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton");
}

void sendSpace(QQuickItem *item, QEvent::Type type)
{
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(item, &space);
}
} // namespace

KeyboardFocusState::KeyboardFocusState(QObject *parent)
    : QObject(parent)
{
}

KeyboardFocusState::~KeyboardFocusState()
{
    if (_focused)
        _focused->removeEventFilter(this);
    if (_window)
        _window->removeEventFilter(this);
}

void KeyboardFocusState::setWindow(QQuickWindow *window)
{
    if (_window == window)
        return;
    if (_window) {
        _window->removeEventFilter(this);
        disconnect(_window, nullptr, this, nullptr);
    }
    _window = window;
    if (_window) {
        _window->installEventFilter(this);
        connect(_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusState::onActiveFocusItemChanged);
        // Whatever moves the control (a list scrolled, a sheet rising) is drawn in a frame.
        connect(_window, &QQuickWindow::afterAnimating, this, [this] {
            if (_ringTarget)
                updateRing();
        });
    }
    onActiveFocusItemChanged();
    Q_EMIT windowChanged();
}

bool KeyboardFocusState::takesRing(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && !item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit");
}

void KeyboardFocusState::onActiveFocusItemChanged()
{
    QQuickItem *now = _window ? _window->activeFocusItem() : nullptr;
    if (now != _focused) {
        if (_focused)
            _focused->removeEventFilter(this);
        // The focus fell back to a page or scope: a keyed control may have been made anew.
        if (!_focusedKey.isEmpty() && !takesRing(now)) {
            _lostKey = _focusedKey;
            _lostFrom = _focused;
            QTimer::singleShot(0, this, &KeyboardFocusState::findLostControl);
        }
        _focused = now;
        // Read while the control is whole: when it goes, it may be half destroyed.
        _focusedKey = takesRing(now) ? focusKeyOf(now) : QString();
        // A control held down by Enter lets go when it loses the focus (it cancels by itself).
        _heldKey = 0;
        _heldItem = nullptr;
        if (_focused) {
            _focused->installEventFilter(this);
            if (_keyboardInUse && takesRing(_focused))
                scrollIntoView(_focused);
        }
    }
    updateRing();
}

void KeyboardFocusState::setKeyboardInUse(bool inUse)
{
    if (_keyboardInUse == inUse)
        return;
    _keyboardInUse = inUse;
    Q_EMIT keyboardInUseChanged();
    if (_keyboardInUse && takesRing(_focused))
        scrollIntoView(_focused);
    updateRing();
}

void KeyboardFocusState::updateRing()
{
    QQuickItem *target = nullptr;
    if (_keyboardInUse && _focused && _focused->isVisible() && takesRing(_focused))
        target = _focused;
    QRectF rect;
    qreal radius = 0;
    qreal opacity = 1;
    if (target) {
        rect = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        for (const QQuickItem *item = target; item; item = item->parentItem())
            opacity *= item->opacity();
        if (const auto *background = target->property("background").value<QQuickItem *>())
            radius = std::min(background->property("radius").toReal(), std::min(rect.width(), rect.height()) / 2);
    }
    if (target == _ringTarget && rect == _ringRect && radius == _ringRadius && opacity == _ringOpacity)
        return;
    _ringTarget = target;
    _ringRect = rect;
    _ringRadius = radius;
    _ringOpacity = opacity;
    Q_EMIT ringChanged();
}

bool KeyboardFocusState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            setKeyboardInUse(true);
            // Nothing holds the focus (its control went away): Tab starts at the window's top.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !_window->activeFocusItem()) {
                moveFocus(_window->contentItem(), key == Qt::Key_Tab && !(static_cast<QKeyEvent *>(event)->modifiers() & Qt::ShiftModifier));
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            setKeyboardInUse(false);
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == _focused && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == _passing)
            return false;
        if (!focusedItemKey(key))
            return false;
        // Dealt with: the key goes no further up the items.
        key->accept();
        return true;
    }
    return false;
}

bool KeyboardFocusState::itemTakes(QKeyEvent *event)
{
    QPointer<QQuickItem> item = _focused;
    QKeyEvent *outer = _passing;
    _passing = event;
    event->accept();
    QCoreApplication::sendEvent(item, event);
    _passing = outer;
    return !item || event->isAccepted();
}

bool KeyboardFocusState::focusedItemKey(QKeyEvent *event)
{
    QPointer<QQuickItem> item = _focused;
    const int key = event->key();
    if (event->type() == QEvent::KeyRelease) {
        if (!isEnter(key) || key != _heldKey)
            return false;
        _heldKey = 0;
        if (QQuickItem *held = _heldItem)
            sendSpace(held, QEvent::KeyRelease);
        _heldItem = nullptr;
        return true;
    }
    if (isEnter(key) && _heldKey != 0)
        return true;

    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // A Tab stop moves on by itself (Qt's chain); an item outside the chain moves on from
        // where it stands.
        if (item->activeFocusOnTab() || item == _window->contentItem())
            return false;
        if (itemTakes(event))
            return true;
        moveFocus(item, key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    }
    if (modifiers != Qt::NoModifier || !item->isEnabled())
        return false;

    if (isEnter(key) && !event->isAutoRepeat() && (isButton(item) || item->inherits("QQuickComboBox"))) {
        if (itemTakes(event))
            return true;
        // Held down as Space holds it; the release clicks.
        _heldKey = key;
        _heldItem = item;
        sendSpace(item, QEvent::KeyPress);
        return true;
    }
    if (const int direction = arrowDirection(key); direction != 0 && isButton(item)) {
        if (itemTakes(event))
            return true;
        moveFocus(item, direction > 0);
        return true;
    }
    return false;
}

void KeyboardFocusState::moveFocus(QQuickItem *from, bool forward)
{
    if (!from)
        return;
    QQuickItem *next = from->nextItemInFocusChain(forward);
    if (!next || next == from || (_window && next == _window->contentItem()))
        return;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void KeyboardFocusState::findLostControl()
{
    const QString key = std::exchange(_lostKey, QString());
    // Only while nothing else took the focus meanwhile.
    if (key.isEmpty() || !_window || takesRing(_window->activeFocusItem()))
        return;
    QQuickItem *successor = findByFocusKey(_window->contentItem(), key);
    // The control itself still stands (a sheet took the focus from it): nothing was made anew.
    if (successor && successor != _lostFrom)
        successor->forceActiveFocus(Qt::OtherFocusReason);
}

void KeyboardFocusState::scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *list = item->parentItem(); list; list = list->parentItem()) {
        if (!list->inherits("QQuickFlickable"))
            continue;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        if (!content || list->height() <= 0)
            continue;
        const QRectF place = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal y = list->property("contentY").toReal();
        // A list may say how much of its foot other controls cover (a row of buttons over it).
        const qreal height = list->height() - std::max<qreal>(0, list->property("focusMarginBottom").toReal());
        qreal wanted = y;
        if (place.top() - scrollMargin < y)
            wanted = place.top() - scrollMargin;
        else if (place.bottom() + scrollMargin > y + height)
            wanted = std::min(place.top() - scrollMargin, place.bottom() + scrollMargin - height);
        const qreal origin = list->property("originY").toReal();
        const qreal last = std::max(origin, origin + list->property("contentHeight").toReal() - height);
        wanted = std::clamp(wanted, origin, last);
        if (wanted != y)
            list->setProperty("contentY", wanted);
    }
}
