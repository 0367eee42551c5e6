#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class DomainService;

// Route "/more": the guest's check-in page of the web application, for guests whose check-in
// mode sends them there. Builds the page's address from the server's base address.
class GuestWebDetailsPageState : public QObject, public QQmlParserStatus, private Loggable
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The visitor id the route hands over; set before the page opens.
    Q_PROPERTY(QString visitorId READ visitorId WRITE setVisitorId NOTIFY visitorIdChanged)
    // Empty until the base address is known.
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
public:
    explicit GuestWebDetailsPageState(QObject *parent = nullptr);

    QString visitorId() const { return _visitorId; }
    void setVisitorId(const QString &visitorId);
    QString address() const { return _address; }

    // The web application's page for one guest under a base address that ends in "/".
    static QString guestPageAddress(const QString &baseAddress, const QString &visitorId);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void visitorIdChanged();
    void addressChanged();

private:
    QCoro::Task<void> initUrl();

    DomainService &_domains;
    QString _visitorId;
    QString _address;
};
