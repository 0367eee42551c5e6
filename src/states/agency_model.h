#pragma once

#include "services/settings/agency_settings_service.h"
#include "states/two_text_model.h"

#include <QObject>
#include <QString>

// The account (agency) the station works for. Loads the stored choice when created; the setters
// change memory only (the account selection stores the agency settings itself).
class AgencyModel : public QObject, public TwoTextModel<AgencyModel, AgencySettingsService>
{
    Q_OBJECT
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY accountIdChanged)
    Q_PROPERTY(QString agencyName READ agencyName WRITE setAgencyName NOTIFY agencyNameChanged)
public:
    explicit AgencyModel(QObject *parent = nullptr);

    QString accountId() const { return id(); }
    void setAccountId(const QString &value) { setId(value); }
    QString agencyName() const { return name(); }
    void setAgencyName(const QString &value);

Q_SIGNALS:
    void accountIdChanged();
    void agencyNameChanged();
};
