#pragma once

#include <QObject>
#include <QString>

// The account (agency) the station works for.
class AgencyModel : public QObject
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
Q_SIGNALS:
    void accountIdChanged();
    void agencyNameChanged();

private:
    QString _accountId;
    QString _agencyName;
};
