#include "scan_flow_state.h"

#include "base/owned_pause.h"
#include "di/locator.h"
#include "platform/wake_lock.h"
#include "services/hardware/check_in_label_printer.h"
#include "services/hardware/feedback_service.h"
#include "services/local/scan_submitter.h"
#include "services/local/snackbar_service.h"

#include <QHash>
#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {
// Counts a scan as in flight while it lives: to the end of its operation, also when the
// pipeline throws, and never after the screen is gone.
class InFlight
{
public:
    InFlight(QObject *screen, int &counter)
        : _screen(screen)
        , _counter(counter)
    {
        ++_counter;
    }
    ~InFlight()
    {
        if (_screen)
            --_counter;
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QPointer<QObject> _screen;
    int &_counter;
};

// The scanning screens holding each lock. The router builds the next screen before it takes
// down the last one (the door under the kiosk, the kiosk after an unlock), so the screen may go
// dark only when the last holder is gone.
QHash<WakeLock *, int> &wakeLockHolders()
{
    static QHash<WakeLock *, int> holders;
    return holders;
}
} // namespace

FeedbackService &ScanFlowState::feedback()
{
    return getIt<FeedbackService>();
}

ScanFlowState::ScanFlowState(QString tag, Attendance attendance, QObject *parent)
    : ScannerInputState(std::move(tag), attendance == Attendance::Unattended ? Keyboard::Kept : Keyboard::ReleasedOnSubmit, parent)
    , _scanner(getIt<ScanSubmitter>())
    , _wakeLock(getIt<WakeLock>())
    , _labels(nullptr)
    , _attendance(attendance)
{
    log(QStringLiteral("initState()"));
    // The label printer logs under the screen's name, as the screen's own lines.
    _labels = new CheckInLabelPrinter(loggingTag(), false, this);
}

ScanFlowState::~ScanFlowState()
{
    log(QStringLiteral("dispose()"));
    releaseWakeLock();
}

void ScanFlowState::enableWakeLock()
{
    if (!_holdsWakeLock) {
        _holdsWakeLock = true;
        ++wakeLockHolders()[&_wakeLock];
    }
    if (_wakeLock.isEnabled()) {
        log(QStringLiteral("enableWakeLock(): do nothing because it is already on"));
        return;
    }
    log(QStringLiteral("enableWakeLock(): enabling because it was off"));
    _wakeLock.enable();
}

void ScanFlowState::releaseWakeLock()
{
    if (!_holdsWakeLock)
        return;
    _holdsWakeLock = false;
    QHash<WakeLock *, int> &holders = wakeLockHolders();
    if (--holders[&_wakeLock] > 0)
        return;
    holders.remove(&_wakeLock);
    _wakeLock.disable();
}

void ScanFlowState::setResult(std::optional<ScanResult> result)
{
    _result = std::move(result);
    refreshView();
}

void ScanFlowState::setAgreements(QList<Agreement> agreements, QString code)
{
    _agreementCode = std::move(code);
    _agreements = std::move(agreements);
    Q_EMIT agreementsChanged();
}

void ScanFlowState::setOverlay(ScannerOverlay::Kind overlay)
{
    if (_overlay == overlay)
        return;
    _overlay = overlay;
    Q_EMIT overlayChanged();
    // The agreements and their code belong to the signature card alone.
    if (_overlay != ScannerOverlay::Kind::Signature && (!_agreements.isEmpty() || !_agreementCode.isEmpty()))
        setAgreements({}, QString());
    // What the cards show depends on which one is up.
    refreshView();
}

bool ScanFlowState::acceptsRoutedInput()
{
    if (unattended())
        return true;
    if (_overlay == ScannerOverlay::Kind::Failure) {
        log(QStringLiteral("onScanRouted(): the failure overlay waits for its reset; the code goes nowhere"));
        _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.RESET_FIRST")));
        return false;
    }
    if (_scansInFlight > 0) {
        log(QStringLiteral("onScanRouted(): a scan is still being processed; the code goes nowhere"));
        _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.SCAN_IN_PROGRESS")));
        return false;
    }
    return true;
}

void ScanFlowState::submitAgreements(const AgreementAnswers &answers)
{
    startDetached(QStringLiteral("onAgreementsSubmitted"), onAgreementsSubmitted(answers.items));
}

void ScanFlowState::onCameraDetection(const CameraDetection &detection)
{
    const QString value = detection.firstValue();
    log(QStringLiteral("onQRCodeDetected(): ") + logValue(value));
    setInputText(value);
    startDetached(QStringLiteral("onScanSubmitted"), onScanSubmitted(value));
}

QCoro::Task<void> ScanFlowState::onScanSubmitted(QString text)
{
    QPointer<ScanFlowState> self(this);
    log(QStringLiteral("onScanSubmitted(): ") + logValue(text));
    // Unattended, the field is emptied at once and keeps the keyboard, so the next guest's code
    // never lands behind this one's.
    if (unattended()) {
        setInputText(QString());
        focusTextfield();
    }
    if (text.isEmpty()) {
        ScanResult empty;
        empty.error = translate(QStringLiteral("FORMS.NO_INPUT"));
        co_await showFailure(empty);
        co_return;
    }
    if (text == _lastScannerInput) {
        log(QStringLiteral("onScanSubmitted(): exiting because input = lastScannerInput"));
        if (!unattended()) {
            setInputText(QString());
            focusTextfield();
        }
        _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED")));
        co_return;
    }
    _lastScannerInput = text;
    Q_EMIT inputTextChanged();
    // In flight until the result's card is decided: a staffed view keeps the keyboard from the
    // field meanwhile, and routed scans are refused with a notice.
    const InFlight inFlight(this, _scansInFlight);
    std::optional<ScanResult> result = co_await _scanner.submitScan(text);
    if (!self)
        co_return;
    co_await showAnswer(std::move(result), text, true);
}

QCoro::Task<void> ScanFlowState::showAnswer(std::optional<ScanResult> result, QString code, bool agreementsAllowed)
{
    if (!result) {
        // The pipeline asked for the guest's details (a details mode, or a party it cannot decide
        // alone). Staff see that screen; at the kiosk the router keeps the kiosk, nothing was
        // checked in, and the guest needs somebody from the staff.
        if (!unattended())
            co_return;
        log(QStringLiteral("onScanSubmitted(): the scan asks for another page; the kiosk stays"));
        ScanResult staff;
        staff.error = QStringLiteral("another page asked for");
        co_await showFailure(std::move(staff));
    } else if (result->isFailure()) {
        co_await showFailure(std::move(*result));
    } else if (agreementsAllowed && result->needsAgreements) {
        co_await showAgreements(std::move(*result), std::move(code));
    } else {
        co_await showSuccess(std::move(*result));
    }
}

quint64 ScanFlowState::beginCard()
{
    setOverlay(ScannerOverlay::Kind::None);
    return ++_card;
}

QCoro::Task<void> ScanFlowState::cardShown(ScannerOverlay::Kind, quint64)
{
    co_return;
}

QCoro::Task<void> ScanFlowState::showSuccess(ScanResult result)
{
    log(QStringLiteral("showSuccess()"));
    feedback().playSuccess();
    const quint64 card = beginCard();
    const bool elapsed = co_await pauseFor(this, std::chrono::milliseconds(overlayPauseMs));
    if (!elapsed)
        co_return;
    // The guest is checked in whether or not a newer card came meanwhile, so the label prints
    // either way; printing runs beside the card, so a slow or failing print never holds it.
    startDetached(QStringLiteral("autoPrint"), _labels->autoPrint(result.labelPath));
    if (card != _card)
        co_return;
    setResult(std::move(result));
    setOverlay(ScannerOverlay::Kind::Success);
    setInputText(QString());
    focusTextfield();
    co_await cardShown(ScannerOverlay::Kind::Success, card);
}

QCoro::Task<void> ScanFlowState::showFailure(ScanResult result)
{
    log(QStringLiteral("showFailure()"));
    feedback().playError();
    const quint64 card = beginCard();
    const bool elapsed = co_await pauseFor(this, std::chrono::milliseconds(overlayPauseMs));
    if (!elapsed || card != _card)
        co_return;
    setResult(std::move(result));
    setOverlay(ScannerOverlay::Kind::Failure);
    // Staff see the failed code in the field until they reset; a guest's next code goes in.
    if (unattended())
        focusTextfield();
    co_await cardShown(ScannerOverlay::Kind::Failure, card);
}

QCoro::Task<void> ScanFlowState::showAgreements(ScanResult result, QString code)
{
    log(QStringLiteral("showAgreements()"));
    feedback().playError();
    const quint64 card = beginCard();
    const bool elapsed = co_await pauseFor(this, std::chrono::milliseconds(overlayPauseMs));
    if (!elapsed || card != _card)
        co_return;
    QList<Agreement> agreements;
    if (result.guestInfo && result.guestInfo->agreements)
        agreements = *result.guestInfo->agreements;
    setResult(std::move(result));
    setOverlay(ScannerOverlay::Kind::Signature);
    setAgreements(std::move(agreements), std::move(code));
    if (unattended())
        focusTextfield();
    co_await cardShown(ScannerOverlay::Kind::Signature, card);
}

QCoro::Task<void> ScanFlowState::onAgreementsSubmitted(QList<AgreementResult> results)
{
    QPointer<ScanFlowState> self(this);
    log(QStringLiteral("onAgreementsSubmitted()"));
    // The signature is the guest's handwriting: its size is enough for the log.
    for (const AgreementResult &answer : results)
        log(QStringLiteral("onAgreementsSubmitted(): ") + logValue(answer.id) + QStringLiteral(", ") + agreementStatusName(answer.status)
            + QStringLiteral(", signature: ")
            + (answer.signature ? QString::number(answer.signature->size()) + QStringLiteral(" characters") : QStringLiteral("null")));
    const QString code = _agreementCode;
    if (_overlay != ScannerOverlay::Kind::Signature || code.isEmpty()) {
        log(QStringLiteral("onAgreementsSubmitted(): no signature overlay is open; nothing is sent"));
        co_return;
    }
    // One submission per card: the answers belong to this card's code alone.
    _agreementCode.clear();
    std::optional<QList<AgreementResult>> answers = std::move(results);
    std::optional<ScanResult> result = co_await _scanner.submitScan(code, std::move(answers));
    if (!self)
        co_return;
    co_await showAnswer(std::move(result), code, false);
}

void ScanFlowState::onAgreementsCanceled()
{
    log(QStringLiteral("onAgreementsCanceled()"));
    reset();
}

void ScanFlowState::reset()
{
    log(QStringLiteral("reset()"));
    // A card still rising or waiting to close belongs to what came before.
    ++_card;
    setOverlay(ScannerOverlay::Kind::Default);
    setAgreements({}, QString());
    setInputText(QString());
    setResult(std::nullopt);
    _lastScannerInput.clear();
    Q_EMIT inputTextChanged();
    focusTextfield();
}
