#pragma once

#include <QObject>
#include <QString>

// Whether the kiosk mode is on and its PIN; memory only, so a restart ends it. Every set notifies.
class KioskModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
public:
    explicit KioskModel(QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    void setEnabled(bool value);
    QString pin() const { return _pin; }
    void setPin(const QString &value);
Q_SIGNALS:
    void enabledChanged();
    void pinChanged();

private:
    bool _enabled = false;
    QString _pin;
};
