#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// The keyboard's side of a window, written once for every screen (FocusRing.qml is its view):
// - which control the focus ring goes around: the focused control while the keyboard is in use
//   (a key pressed since the last press of a mouse button or finger), never a text field (its
//   own outline shows the focus) and never an item that is no stop of the Tab chain;
// - Enter and Return activate the focused button, check box, switch or drop-down as Space does,
//   unless the control takes those keys itself;
// - the arrow keys move to the previous (up, left) or next (down, right) control of the Tab
//   chain from a button, so rows of lists and bars are walked with them;
// - Tab from an item outside the Tab chain (the scanner field's resting place, a page) goes on
//   from where that item stands, not from the top of the window;
// - a control that takes the focus from the keyboard is scrolled into view in its lists (clear of
//   what covers a list's foot, when the list says so in a `focusMarginBottom` property);
// - a control rebuilt under the focus (a list's rows made anew from fresh records) gets it back:
//   controls that carry a `focusKey` property are found again by it.
// Keys reach the focused item only after the window's own filters (the scanner's key router), so
// a scanner's Enter that ends a code caught outside the field never activates anything.
class KeyboardFocusState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The control the ring goes around; null: no ring.
    Q_PROPERTY(QQuickItem *ringTarget READ ringTarget NOTIFY ringChanged)
    // The control's outline in the window's coordinates, and the corner radius of its background.
    Q_PROPERTY(QRectF ringRect READ ringRect NOTIFY ringChanged)
    Q_PROPERTY(qreal ringRadius READ ringRadius NOTIFY ringChanged)
    // The control's opacity with its parents' (a sheet fading in): the ring fades with it.
    Q_PROPERTY(qreal ringOpacity READ ringOpacity NOTIFY ringChanged)
    Q_PROPERTY(bool keyboardInUse READ keyboardInUse NOTIFY keyboardInUseChanged)
public:
    explicit KeyboardFocusState(QObject *parent = nullptr);
    ~KeyboardFocusState() override;

    QQuickWindow *window() const { return _window; }
    void setWindow(QQuickWindow *window);
    QQuickItem *ringTarget() const { return _ringTarget; }
    QRectF ringRect() const { return _ringRect; }
    qreal ringRadius() const { return _ringRadius; }
    qreal ringOpacity() const { return _ringOpacity; }
    bool keyboardInUse() const { return _keyboardInUse; }

    // Whether the item is a stop of the window's Tab chain that shows a ring when focused.
    static bool takesRing(const QQuickItem *item);

Q_SIGNALS:
    void windowChanged();
    void ringChanged();
    void keyboardInUseChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onActiveFocusItemChanged();
    void setKeyboardInUse(bool inUse);
    void updateRing();
    // Handles a key the focused item is about to get; true when it was dealt with here.
    bool focusedItemKey(QKeyEvent *event);
    // Gives the key to the item first; true when the item took it.
    bool itemTakes(QKeyEvent *event);
    void moveFocus(QQuickItem *from, bool forward);
    void scrollIntoView(QQuickItem *item);
    // After the focused control went away: the control with its key, if one came in its place.
    void findLostControl();

    QPointer<QQuickWindow> _window;
    QPointer<QQuickItem> _focused;
    QPointer<QQuickItem> _ringTarget;
    QRectF _ringRect;
    qreal _ringRadius = 0;
    qreal _ringOpacity = 1;
    bool _keyboardInUse = false;
    // The key handed to the focused item by itemTakes, which the filter lets pass.
    QKeyEvent *_passing = nullptr;
    // Enter pressed on a control that is now held down as by Space; its release lets go.
    int _heldKey = 0;
    QPointer<QQuickItem> _heldItem;
    // The focused control's key, and the key and control that lost the focus to no control.
    QString _focusedKey;
    QString _lostKey;
    QPointer<QQuickItem> _lostFrom;
};
