#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The stream of camera detections a scanning screen listens to. A detection is the list of codes
// found in one camera frame, each a map with an optional "displayValue" text. The camera control
// adds to it; the screen subscribes to `detected`.
class DetectionStream : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DetectionStream(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Adds one whole detection; listeners hear it at once.
    Q_INVOKABLE void add(const QVariantList &codes) { Q_EMIT detected(codes); }

Q_SIGNALS:
    void detected(const QVariantList &codes);
};
