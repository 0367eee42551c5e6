#include "kiosk_page.h"

#include "base/scanner_text.h"
#include "di/locator.h"
#include "modules/kiosk/kiosk_lock_state.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/scanner/detection_stream.h"
#include "platform/wake_lock.h"
#include "services/hardware/document_printer.h"
#include "services/hardware/feedback_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/kiosk_model.h"
#include "states/theme_model.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

FeedbackService &KioskPageState::feedback()
{
    return getIt<FeedbackService>();
}

KioskPageState::KioskPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("KioskScannerPage"))
    , _theme(getIt<ThemeModel>())
    , _navigation(getIt<NavigationService>())
    , _scanner(getIt<ScanSubmitter>())
    , _settings(getIt<ScannerSettingsService>())
    , _snackbar(getIt<SnackbarService>())
    , _domains(getIt<DomainService>())
    , _print(getIt<DocumentPrinter>())
    , _l10n(getIt<LocalizationService>())
    , _wakeLock(getIt<WakeLock>())
    , _kiosk(getIt<KioskModel>())
    , _keyboardScanner(getIt<KeyboardScannerSettingsService>())
    , _detections(new DetectionStream(this))
    , _unlockKeypad(new NumericKeypadState(this))
{
    log(QStringLiteral("initState()"));
    // The kiosk on view with a PIN holds the station, also when the router opened it by itself
    // (a rebuilt application while the kiosk mode is on).
    if (_kiosk.enabled() && KioskLockState::isUsablePin(_kiosk.pin()))
        _kiosk.setLocked(true);
    connect(_detections, &DetectionStream::detected, this, &KioskPageState::onQRCodeDetected);
    connect(&_keyboardScanner, &KeyboardScannerSettingsService::submitWithoutEnterChanged, this,
            &KioskPageState::submitWithoutEnterChanged);
    connect(_unlockKeypad, &NumericKeypadState::unlocked, this, &KioskPageState::leave);
    // A guest who opened the keypad and walked away must not leave the next guests without a
    // scanner field.
    connect(_unlockKeypad, &NumericKeypadState::idle, this, &KioskPageState::unlockSheetDone);
    connect(&_theme, &ThemeModel::configChanged, this, &KioskPageState::refreshView);
    connect(&_l10n, &LocalizationService::tableChanged, this, &KioskPageState::refreshView);
    refreshView();
}

KioskPageState::~KioskPageState()
{
    log(QStringLiteral("dispose()"));
    _wakeLock.disable();
    disconnect(_detections, nullptr, this, nullptr);
}

void KioskPageState::setReturnDelays(std::chrono::milliseconds success, std::chrono::milliseconds failure)
{
    _successReturn = success;
    _failureReturn = failure;
}

QString KioskPageState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

void KioskPageState::setInputText(const QString &text)
{
    if (_inputText == text)
        return;
    _inputText = text;
    Q_EMIT inputTextChanged();
}

void KioskPageState::setResult(std::optional<ScanResult> result)
{
    _result = std::move(result);
    refreshView();
}

void KioskPageState::setAgreements(QList<Agreement> agreements, QString code)
{
    _agreementCode = std::move(code);
    _agreements = std::move(agreements);
    Q_EMIT agreementsChanged();
}

void KioskPageState::setOverlay(ScannerOverlay::Kind overlay)
{
    if (_overlay == overlay)
        return;
    _overlay = overlay;
    Q_EMIT overlayChanged();
    // The agreements and their code belong to the agreement card alone.
    if (_overlay != ScannerOverlay::Kind::Signature && (!_agreements.isEmpty() || !_agreementCode.isEmpty()))
        setAgreements({}, QString());
    refreshView();
}

bool KioskPageState::isCheckin() const
{
    const KioskCardView::CheckinDecision decision = KioskCardView::decideCheckin(_result, _overlay == ScannerOverlay::Kind::Success);
    log(QStringLiteral("isCheckin(): %1 %2").arg(decision.rule).arg(decision.checkIn ? QStringLiteral("true") : QStringLiteral("false")));
    return decision.checkIn;
}

void KioskPageState::refreshView()
{
    KioskCardView::Context context;
    context.successShown = _overlay == ScannerOverlay::Kind::Success;
    context.checkIn = context.successShown && isCheckin();
    context.translate = [this](const QString &key) { return translate(key); };
    KioskCardView view = KioskCardView::build(_result, context);
    if (view == _view)
        return;
    _view = std::move(view);
    Q_EMIT viewChanged();
}

void KioskPageState::enableWakeLock()
{
    if (_wakeLock.isEnabled()) {
        log(QStringLiteral("enableWakeLock(): do nothing because it is already on"));
        return;
    }
    log(QStringLiteral("enableWakeLock(): enabling because it was off"));
    _wakeLock.enable();
}

void KioskPageState::focusTextfield()
{
    Q_EMIT focusRequested();
}

void KioskPageState::submit(const QString &text)
{
    startDetached(QStringLiteral("onScanSubmitted"), onScanSubmitted(text));
}

bool KioskPageState::submitWithoutEnter() const
{
    return _keyboardScanner.submitWithoutEnter();
}

void KioskPageState::submitScannerText(const QString &text)
{
    if (text.isEmpty()) {
        submit(text);
        return;
    }
    const QString code = ScannerText::clean(text);
    if (code.size() > ScannerText::maxLength) {
        refuseTooLong();
        return;
    }
    if (code.isEmpty()) {
        log(QStringLiteral("submitScannerText(): nothing but scanner prefixes and control characters; nothing is submitted"));
        setInputText(QString());
        focusTextfield();
        return;
    }
    submit(code);
}

void KioskPageState::refuseTooLong()
{
    log(QStringLiteral("submitScannerText(): the code is longer than %1 characters; nothing is submitted").arg(ScannerText::maxLength));
    setInputText(QString());
    focusTextfield();
    _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.CODE_TOO_LONG")), true);
}

void KioskPageState::onScanRouted(const QString &text)
{
    log(QStringLiteral("onScanRouted(): ") + text);
    submitScannerText(text);
}

void KioskPageState::onBurstRouted(const QString &text)
{
    log(QStringLiteral("onBurstRouted(): ") + text);
    setInputText(text);
    focusTextfield();
}

void KioskPageState::onScanTooLong()
{
    log(QStringLiteral("onScanTooLong()"));
    refuseTooLong();
}

void KioskPageState::submitAgreements(const AgreementAnswers &answers)
{
    startDetached(QStringLiteral("onAgreementsSubmitted"), onAgreementsSubmitted(answers.items));
}

void KioskPageState::onQRCodeDetected(const QVariantList &codes)
{
    const QString value = codes.isEmpty() ? QString() : codes.first().toMap().value(QStringLiteral("displayValue")).toString();
    log(QStringLiteral("onQRCodeDetected(): ") + value);
    setInputText(value);
    startDetached(QStringLiteral("onScanSubmitted"), onScanSubmitted(value));
}

QCoro::Task<void> KioskPageState::onScanSubmitted(QString text)
{
    QPointer<KioskPageState> self(this);
    log(QStringLiteral("onScanSubmitted(): ") + text);
    // Unattended: the field is emptied at once and keeps the keyboard, so the next guest's code
    // never lands behind this one's.
    setInputText(QString());
    focusTextfield();
    if (text.isEmpty()) {
        ScanResult empty;
        empty.error = translate(QStringLiteral("FORMS.NO_INPUT"));
        co_await showFailure(empty);
        co_return;
    }
    if (text == _lastScannerInput) {
        log(QStringLiteral("onScanSubmitted(): exiting because input = lastScannerInput"));
        _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED")));
        co_return;
    }
    _lastScannerInput = text;
    Q_EMIT inputTextChanged();
    const std::optional<ScanResult> result = co_await _scanner.submitScan(text);
    if (!self)
        co_return;
    if (!result) {
        // The pipeline asked for the guest's details (a details mode, or a party it cannot
        // decide alone); the router keeps the kiosk, nothing was checked in, and the guest
        // needs somebody from the staff.
        log(QStringLiteral("onScanSubmitted(): the scan asks for another page; the kiosk stays"));
        ScanResult staff;
        staff.error = QStringLiteral("another page asked for");
        co_await showFailure(staff);
    } else if (result->isFailure()) {
        co_await showFailure(*result);
    } else if (result->needsAgreements) {
        co_await showAgreements(*result, text);
    } else {
        co_await showSuccess(*result);
    }
}

quint64 KioskPageState::beginCard()
{
    setOverlay(ScannerOverlay::Kind::None);
    return ++_card;
}

QCoro::Task<void> KioskPageState::returnAfter(std::chrono::milliseconds delay, quint64 card, QString op)
{
    QPointer<KioskPageState> self(this);
    co_await QCoro::sleepFor(delay);
    if (!self)
        co_return;
    if (card != _card) {
        log(op + QStringLiteral("(): a newer card is up and closes by its own timer"));
        co_return;
    }
    reset();
}

QCoro::Task<void> KioskPageState::showSuccess(ScanResult result)
{
    QPointer<KioskPageState> self(this);
    log(QStringLiteral("showSuccess()"));
    feedback().playSuccess();
    const quint64 card = beginCard();
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    // The guest is checked in whether or not a newer card came meanwhile, so the label prints
    // either way; printing runs beside the card, so a slow or failing print never keeps it up.
    startDetached(QStringLiteral("autoPrint"), autoPrint(result.labelPath));
    if (card != _card)
        co_return;
    setResult(std::move(result));
    setOverlay(ScannerOverlay::Kind::Success);
    setInputText(QString());
    focusTextfield();
    co_await returnAfter(_successReturn, card, QStringLiteral("showSuccess"));
}

QCoro::Task<void> KioskPageState::showFailure(ScanResult result)
{
    QPointer<KioskPageState> self(this);
    log(QStringLiteral("showFailure()"));
    feedback().playError();
    const quint64 card = beginCard();
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self || card != _card)
        co_return;
    setResult(std::move(result));
    setOverlay(ScannerOverlay::Kind::Failure);
    focusTextfield();
    co_await returnAfter(_failureReturn, card, QStringLiteral("showFailure"));
}

QCoro::Task<void> KioskPageState::showAgreements(ScanResult result, QString code)
{
    QPointer<KioskPageState> self(this);
    log(QStringLiteral("showAgreements()"));
    feedback().playError();
    const quint64 card = beginCard();
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self || card != _card)
        co_return;
    QList<Agreement> agreements;
    if (result.guestInfo && result.guestInfo->agreements)
        agreements = *result.guestInfo->agreements;
    setResult(std::move(result));
    setOverlay(ScannerOverlay::Kind::Signature);
    setAgreements(std::move(agreements), std::move(code));
    focusTextfield();
}

QCoro::Task<void> KioskPageState::onAgreementsSubmitted(QList<AgreementResult> results)
{
    QPointer<KioskPageState> self(this);
    log(QStringLiteral("onAgreementsSubmitted()"));
    // The signature is the guest's handwriting: id and answer are enough for the log.
    for (const AgreementResult &answer : results)
        log(QStringLiteral("onAgreementsSubmitted(): ") + answer.id + QStringLiteral(", ") + agreementStatusName(answer.status));
    const QString code = _agreementCode;
    if (_overlay != ScannerOverlay::Kind::Signature || code.isEmpty()) {
        log(QStringLiteral("onAgreementsSubmitted(): no agreement card is open; nothing is sent"));
        co_return;
    }
    // One submission per card: the answers belong to this card's code alone.
    _agreementCode.clear();
    std::optional<QList<AgreementResult>> answers = std::move(results);
    const std::optional<ScanResult> result = co_await _scanner.submitScan(code, std::move(answers));
    if (!self)
        co_return;
    if (!result) {
        ScanResult staff;
        staff.error = QStringLiteral("another page asked for");
        co_await showFailure(staff);
    } else if (result->isFailure()) {
        co_await showFailure(*result);
    } else {
        co_await showSuccess(*result);
    }
}

void KioskPageState::onAgreementsCanceled()
{
    log(QStringLiteral("onAgreementsCanceled()"));
    reset();
}

void KioskPageState::reset()
{
    log(QStringLiteral("reset()"));
    ++_card;
    setOverlay(ScannerOverlay::Kind::Default);
    setAgreements({}, QString());
    setInputText(QString());
    setResult(std::nullopt);
    _lastScannerInput.clear();
    Q_EMIT inputTextChanged();
    focusTextfield();
}

QCoro::Task<void> KioskPageState::autoPrint(QString labelPath)
{
    QPointer<KioskPageState> self(this);
    const ScannerSettings settings = co_await _settings.getScannerSettings();
    if (!self || settings.checkinPrintMode != CheckinPrintMode::autoPrintLabel || labelPath.isEmpty())
        co_return;
    co_await printNameBadge(labelPath);
}

QCoro::Task<void> KioskPageState::printNameBadge(QString labelPath)
{
    QPointer<KioskPageState> self(this);
    const QString domain = co_await _domains.getDomain();
    if (!self)
        co_return;
    const QString url = domain + labelPath;
    log(QStringLiteral("printNameBadge(): printing path: ") + url);
    startDetached(QStringLiteral("printUsingAppSettings"), _print.printUsingAppSettings(url, false));
}

void KioskPageState::onUnlockButtonPressed()
{
    log(QStringLiteral("onUnlockButtonPressed()"));
    if (!_kiosk.enabled() || _kiosk.pin().isEmpty()) {
        leave();
        return;
    }
    _unlockKeypad->setPin(_kiosk.pin());
    _unlockKeypad->restart();
    Q_EMIT unlockRequested();
}

void KioskPageState::unlockSheetClosed()
{
    _unlockKeypad->stop();
    focusTextfield();
}

void KioskPageState::leave()
{
    log(QStringLiteral("leave()"));
    Q_EMIT unlockSheetDone();
    KioskLockState::leaveKiosk(_kiosk, _navigation);
}
