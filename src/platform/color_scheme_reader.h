#pragma once

#include <QObject>

// The desktop's colour-scheme preference, as the freedesktop appearance setting gives it:
// 0 no preference, 1 prefer dark, 2 prefer light (other values may come; they mean nothing).
class ColorSchemeReader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks the desktop. Where it answers, colorSchemeRead follows with the value, and again with
    // every later change; where it does not, nothing follows.
    virtual void read() = 0;

Q_SIGNALS:
    void colorSchemeRead(uint value);
};
