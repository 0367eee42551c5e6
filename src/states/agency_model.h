#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The account (agency) the station works for. Loads the stored choice when created; the setters
// change memory only (the account selection stores the agency settings itself).
class AgencyModel : public QObject, private Loggable
{
    Q_OBJECT
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY accountIdChanged)
    Q_PROPERTY(QString agencyName READ agencyName WRITE setAgencyName NOTIFY agencyNameChanged)
public:
    explicit AgencyModel(QObject *parent = nullptr);

    QString accountId() const { return _accountId; }
    void setAccountId(const QString &value);
    QString agencyName() const { return _agencyName; }
    void setAgencyName(const QString &value);

    QCoro::Task<void> initValues();

Q_SIGNALS:
    void accountIdChanged();
    void agencyNameChanged();

private:
    QString _accountId;
    QString _agencyName;
};
