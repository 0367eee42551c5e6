#pragma once

#include <QObject>
#include <QString>

// The label printer settings in use.
class BrotherModel : public QObject
{
    Q_OBJECT
public:
    explicit BrotherModel(QObject *parent = nullptr);


private:
    // Filled in with the settings it mirrors.
};
