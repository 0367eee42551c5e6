#pragma once

#include <QObject>
#include <QString>

// The printer chosen for printing without a dialogue.
class SilentPrintModel : public QObject
{
    Q_OBJECT
public:
    explicit SilentPrintModel(QObject *parent = nullptr);


private:
    // Filled in with the settings it mirrors.
};
