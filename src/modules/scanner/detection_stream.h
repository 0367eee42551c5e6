#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One code the camera found in a frame: its text and the symbology's name ("QRCode", ...).
struct CameraCode
{
    Q_GADGET
    Q_PROPERTY(QString displayValue MEMBER displayValue CONSTANT)
    Q_PROPERTY(QString format MEMBER format CONSTANT)
public:
    QString displayValue;
    QString format;

    bool operator==(const CameraCode &) const = default;
};
Q_DECLARE_METATYPE(CameraCode)

// What one camera frame showed: every code found in it, in the reader's order. Travels from the
// decoder through QML to the host screen as one value.
struct CameraDetection
{
    Q_GADGET
    QML_VALUE_TYPE(cameraDetection)
public:
    QList<CameraCode> codes;

    bool isEmpty() const { return codes.isEmpty(); }
    // The text a screen acts on: the first code's, empty when the frame had none.
    QString firstValue() const { return codes.isEmpty() ? QString() : codes.first().displayValue; }
    static CameraDetection of(const QStringList &values)
    {
        CameraDetection detection;
        for (const QString &value : values)
            detection.codes.append(CameraCode{value, QStringLiteral("QRCode")});
        return detection;
    }

    bool operator==(const CameraDetection &) const = default;
};
Q_DECLARE_METATYPE(CameraDetection)

// The stream of camera detections a scanning screen listens to. The camera control adds to it;
// the screen subscribes to `detected`.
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
    Q_INVOKABLE void add(const CameraDetection &detection) { Q_EMIT detected(detection); }

Q_SIGNALS:
    void detected(const CameraDetection &detection);
};
