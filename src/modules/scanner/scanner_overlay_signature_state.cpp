/*
 * Steps through the agreements by count: the current agreement is the one at the index equal to
 * the number of answers so far, so each confirm or decline moves on by appending to _results.
 * setAgreements, answer and startOver each clear the pad and the signed flag before refreshCurrent
 * publishes the next agreement. The pad's hasCompletedStrokeChanged signal drives the signed flag,
 * which gates onConfirm. After the last answer the results are copied, the state is reset and
 * submitted is emitted.
 */
#include "scanner_overlay_signature_state.h"
#include "base/bounded_text.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace {
// Compared exactly with an agreement's appearance. Any other appearance makes the agreement
// optional, so it can be declined on its own.
const QString requiredAppearance = QStringLiteral("REQUIRED");
} // namespace

ScannerOverlaySignatureState::ScannerOverlaySignatureState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("ScannerOverlaySignature"))
{
}

void ScannerOverlaySignatureState::setAgreements(const AgreementList &agreements)
{
    // Sorts a copy, so the list the caller passed keeps its given order.
    QList<Agreement> list = agreements.items;
    sortAgreements(list);
    _agreements = list;
    // A new list is a new guest (or a new opening): answers and a drawing from before must not
    // carry over to it.
    _results.clear();
    clearPad();
    setSigned(false);
    Q_EMIT agreementsChanged();
    refreshCurrent();
}

void ScannerOverlaySignatureState::setPad(SignaturePad *pad)
{
    if (_pad == pad)
        return;
    // Cuts every connection from the old pad to this object, so strokes on a pad the view no
    // longer uses cannot change the signed flag.
    if (_pad)
        disconnect(_pad, nullptr, this, nullptr);
    _pad = pad;
    if (_pad) {
        connect(_pad, &SignaturePad::drawingChanged, this, [this] { log(QStringLiteral("Value changed")); });
        connect(_pad, &SignaturePad::hasCompletedStrokeChanged, this, [this] { setSigned(_pad->hasCompletedStroke()); });
    }
    // Takes over the new pad's state at once: a pad that already holds a completed stroke counts
    // as signed, and a null pad as unsigned.
    setSigned(_pad && _pad->hasCompletedStroke());
    Q_EMIT padChanged();
}

QString ScannerOverlaySignatureState::displayName() const
{
    return _current ? screenText(_current->displayName.value_or(QString())) : QString();
}

QString ScannerOverlaySignatureState::description() const
{
    return _current ? screenText(_current->description.value_or(QString())) : QString();
}

bool ScannerOverlaySignatureState::required() const
{
    return _current && _current->appearance == requiredAppearance;
}

QString ScannerOverlaySignatureState::declineLabelKey() const
{
    return required() ? QStringLiteral("FORMS.CANCEL_BUTTON") : QStringLiteral("FORMS.REJECT_BUTTON");
}

void ScannerOverlaySignatureState::sortAgreements(QList<Agreement> &agreements)
{
    // An agreement without a sortOrder sorts before any that has one, and two without one compare
    // equal, so stable_sort keeps their order. For example, sortOrders 2, none, 1 become none, 1,
    // 2.
    std::stable_sort(agreements.begin(), agreements.end(), [](const Agreement &a, const Agreement &b) {
        if (!a.sortOrder || !b.sortOrder)
            return !a.sortOrder && b.sortOrder;
        return *a.sortOrder < *b.sortOrder;
    });
}

std::optional<Agreement> ScannerOverlaySignatureState::getCurrentAgreement()
{
    if (_agreements.isEmpty())
        return std::nullopt;
    log(QStringLiteral("getCurrentAgreement(): agreement length: %1 getting index %2").arg(_agreements.size()).arg(_results.size()));
    sortAgreements(_agreements);
    // Every agreement is answered already: with 3 agreements and 3 results there is no index 3, so
    // nothing is current.
    if (_results.size() >= _agreements.size()) {
        log(QStringLiteral("getCurrentAgreement(): Error retrieving next agreement"));
        return std::nullopt;
    }
    return _agreements.at(_results.size());
}

void ScannerOverlaySignatureState::refreshCurrent()
{
    _current = getCurrentAgreement();
    Q_EMIT currentChanged();
}

void ScannerOverlaySignatureState::setSigned(bool value)
{
    if (_signed == value)
        return;
    _signed = value;
    Q_EMIT signedChanged();
}

void ScannerOverlaySignatureState::clearPad()
{
    if (_pad)
        _pad->clear();
}

QString ScannerOverlaySignatureState::getSignatureAsBase64()
{
    if (!_pad)
        return QStringLiteral("data:image/png;base64,");
    const QString dataUrl = _pad->toDataUrl();
    _pad->clear();
    return dataUrl;
}

void ScannerOverlaySignatureState::onConfirm()
{
    if (!_signed || _confirming || !_current)
        return;
    // Stays set until onConfirm returns, including during answer and any handler of submitted, so
    // a press arriving meanwhile returns early.
    const QScopedValueRollback<bool> busy(_confirming, true);
    log(QStringLiteral("onConfirm()"));
    AgreementResult result;
    result.id = _current->id.value_or(QString());
    result.status = AgreementStatus::CONFIRMED;
    // Exporting clears the pad, and the pad's signal then turns the signed flag off before answer
    // runs.
    result.signature = getSignatureAsBase64();
    answer(std::move(result));
}

void ScannerOverlaySignatureState::onDecline()
{
    log(QStringLiteral("onDecline()"));
    if (!_current || _confirming)
        return;
    // A required agreement cannot be skipped: declining it throws away every answer given so far
    // and goes back to the first agreement before canceled is emitted.
    if (required()) {
        const qsizetype given = _results.size();
        startOver();
        log(QStringLiteral("onDecline(): agreements canceled: results length: %1").arg(given));
        Q_EMIT canceled();
        return;
    }
    AgreementResult result;
    result.id = _current->id.value_or(QString());
    result.status = AgreementStatus::DECLINED;
    answer(std::move(result));
}

void ScannerOverlaySignatureState::answer(AgreementResult result)
{
    _results.append(std::move(result));
    // For example, with 3 agreements the first and second answers land here and move on to the
    // agreements at index 1 and 2, while the third goes on to submit.
    if (_results.size() < _agreements.size()) {
        clearPad();
        setSigned(false);
        refreshCurrent();
        return;
    }
    // Copies the results before startOver clears them.
    const AgreementAnswers answers{_results};
    // Reset before handing over, so a host that reopens the overlay from its handler starts clean.
    startOver();
    Q_EMIT submitted(answers);
}

void ScannerOverlaySignatureState::startOver()
{
    clearPad();
    _results.clear();
    setSigned(false);
    refreshCurrent();
}
