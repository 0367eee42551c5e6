/*
 * Backs the server sheet. On construction it starts fetching the stored base address into the
 * editable text, or the production address when none is stored. Saving cleans the text, starts
 * storing it without waiting, and closes. Resetting puts the production address back and saves it.
 */
#include "domain_bottom_field_modal_state.h"

#include "di/locator.h"
#include "base/exceptions.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"

#include <QPointer>

DomainBottomFieldModalState::DomainBottomFieldModalState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("DomainBottomFieldModal"))
    , _domains(getIt<DomainService>())
    , _navigation(getIt<NavigationService>())
{
    // Started detached so construction does not wait; the field stays empty until the stored
    // address arrives.
    startDetached(QStringLiteral("load"), load());
}

void DomainBottomFieldModalState::setText(const QString &text)
{
    // Equal text returns early, so textChanged fires only on a real change.
    if (_text == text)
        return;
    _text = text;
    Q_EMIT textChanged();
}

QCoro::Task<void> DomainBottomFieldModalState::load()
{
    // The object may be destroyed while the fetch is awaited; checking this guard keeps setText
    // and logging off a dead object.
    QPointer<DomainBottomFieldModalState> self(this);
    try {
        const QString domain = co_await _domains.getDomain();
        if (self)
            setText(domain.isEmpty() ? productionBaseAddress() : domain);
    } catch (const std::exception &e) {
        if (self)
            logError(QStringLiteral("load(): Ex: ") + exceptionText(e));
    }
}

void DomainBottomFieldModalState::saveDomain()
{
    log(QStringLiteral("saveDomain()"));
    const QString cleaned = _domains.cleanInput(_text);
    // Not waited for: the store's in-memory copy changes before this returns.
    startDetached(QStringLiteral("saveDomain"), _domains.setDomain(cleaned));
    closeModal();
}

void DomainBottomFieldModalState::resetDomain()
{
    log(QStringLiteral("resetDomain()"));
    setText(productionBaseAddress());
    // Goes through saveDomain, so the reset address is cleaned, stored and the sheet closed
    // exactly like a manual save.
    saveDomain();
}

void DomainBottomFieldModalState::closeModal()
{
    log(QStringLiteral("closeModal()"));
    Q_EMIT closing();
    _navigation.navigateBack();
}
