/*
 * Builds the address of one guest's web check-in page. QML sets visitorId; once the component is
 * complete, initUrl waits for the base address from DomainService and builds the address from it.
 * After that, visitorId no longer changes.
 */
#include "guest_web_details_page.h"

#include "di/locator.h"
#include "services/local/domain_service.h"

#include <QPointer>
#include <QUrl>

GuestWebDetailsPageState::GuestWebDetailsPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("GuestWebDetailsPage"))
    , _domains(getIt<DomainService>())
{
}

void GuestWebDetailsPageState::setVisitorId(const QString &visitorId)
{
    // Fixed once the address is being built.
    if (!_address.isEmpty() || _visitorId == visitorId)
        return;
    _visitorId = visitorId;
    Q_EMIT visitorIdChanged();
}

QString GuestWebDetailsPageState::guestPageAddress(const QString &baseAddress, const QString &visitorId)
{
    // The id is one path segment whatever it holds.
    return baseAddress + QStringLiteral("checkin/") + QString::fromLatin1(QUrl::toPercentEncoding(visitorId))
        + QStringLiteral("/guestAppLogin");
}

void GuestWebDetailsPageState::componentComplete()
{
    // QML has set the initial properties by now, so the visitor id is in place.
    startDetached(QStringLiteral("initUrl"), initUrl());
}

QCoro::Task<void> GuestWebDetailsPageState::initUrl()
{
    QPointer<GuestWebDetailsPageState> self(this);
    log(QStringLiteral("initUrl()"));
    const QString base = co_await _domains.getDomain();
    // If the page was destroyed while waiting, nothing is built.
    if (!self)
        co_return;
    // The id is read after the wait, so a change made during it still counts.
    _address = guestPageAddress(base, _visitorId);
    Q_EMIT addressChanged();
}
