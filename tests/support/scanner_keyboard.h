#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QString>

// A keyboard-wedge scanner (or a person) on the window, with key times under the test's control:
// every key goes through the window as the platform's key events do.
struct Keyboard
{
    QQuickWindow *window;
    quint64 now = 100000;

    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text, quint64 at) const
    {
        QKeyEvent event(type, key, modifiers, text);
        event.setTimestamp(at);
        QCoreApplication::sendEvent(window, &event);
    }

    static int keyOf(QChar c)
    {
        if (c == QLatin1Char('\t'))
            return Qt::Key_Tab;
        if (c.unicode() == 0x1d)
            return Qt::Key_BracketRight;
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            return c.toUpper().unicode();
        return c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown;
    }

    // One press and release per character, `gapMs` apart, Shift around capitals and Control for
    // a GS (as scanners type them), then Enter when asked; the next key comes `gapMs` later.
    void type(const QString &text, quint64 gapMs, bool enter = true)
    {
        for (const QChar c : text) {
            const bool shift = c.isUpper();
            Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
            if (c.unicode() == 0x1d)
                modifiers = Qt::ControlModifier;
            if (shift)
                send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, QString(), now);
            send(QEvent::KeyPress, keyOf(c), modifiers, QString(c), now);
            send(QEvent::KeyRelease, keyOf(c), modifiers, QString(c), now + 1);
            if (shift)
                send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString(), now + 1);
            now += gapMs;
        }
        if (enter) {
            send(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), now);
            send(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), now + 1);
            now += gapMs;
        }
        // Whatever comes next is a new run.
        now += 1000;
    }
    void scan(const QString &code, bool enter = true) { type(code, 4, enter); }
    void slowly(const QString &text, bool enter = false) { type(text, 150, enter); }
};
