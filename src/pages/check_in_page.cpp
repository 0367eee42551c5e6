#include "check_in_page.h"

#include "base/scanner_text.h"
#include "di/locator.h"
#include "modules/scanner/detection_stream.h"
#include "platform/wake_lock.h"
#include "services/hardware/feedback_service.h"
#include "services/hardware/document_printer.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/scan_submitter.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/theme_model.h"

#include <QPointer>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {
// Counts a scan as in flight while it lives: to the end of its operation, also when the
// pipeline throws, and never after the page is gone.
class InFlight
{
public:
    InFlight(QObject *page, int &counter)
        : _page(page)
        , _counter(counter)
    {
        ++_counter;
    }
    ~InFlight()
    {
        if (_page)
            --_counter;
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QPointer<QObject> _page;
    int &_counter;
};
} // namespace

FeedbackService &CheckInPageState::feedback()
{
    return getIt<FeedbackService>();
}

CheckInPageState::CheckInPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CheckInPage"))
    , _theme(getIt<ThemeModel>())
    , _navigation(getIt<NavigationService>())
    , _scanner(getIt<ScanSubmitter>())
    , _settings(getIt<ScannerSettingsService>())
    , _snackbar(getIt<SnackbarService>())
    , _domains(getIt<DomainService>())
    , _print(getIt<DocumentPrinter>())
    , _l10n(getIt<LocalizationService>())
    , _wakeLock(getIt<WakeLock>())
    , _keyboardScanner(getIt<KeyboardScannerSettingsService>())
    , _detections(new DetectionStream(this))
{
    log(QStringLiteral("initState()"));
    connect(&_keyboardScanner, &KeyboardScannerSettingsService::submitWithoutEnterChanged, this,
            &CheckInPageState::submitWithoutEnterChanged);
    connect(_detections, &DetectionStream::detected, this, &CheckInPageState::onQRCodeDetected);
    // The view's colours and texts follow the palette and the language in force.
    connect(&_theme, &ThemeModel::configChanged, this, &CheckInPageState::refreshView);
    connect(&_l10n, &LocalizationService::tableChanged, this, &CheckInPageState::refreshView);
    refreshView();
}

CheckInPageState::~CheckInPageState()
{
    log(QStringLiteral("dispose()"));
    _wakeLock.disable();
    disconnect(_detections, nullptr, this, nullptr);
}

QString CheckInPageState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

QColor CheckInPageState::successOverlayBackgroundColor() const
{
    // Neutral follows the palette in force, so a theme change never leaves a stale fill.
    const StyleConfig palette = _theme.config();
    return _successGreen ? palette.successColor : palette.backgroundOverlay;
}

void CheckInPageState::setSuccessGreen(bool green)
{
    if (_successGreen == green)
        return;
    _successGreen = green;
    refreshView();
}

void CheckInPageState::setInputText(const QString &text)
{
    if (_inputText == text)
        return;
    _inputText = text;
    Q_EMIT inputTextChanged();
}

void CheckInPageState::setResult(std::optional<ScanResult> result)
{
    _result = std::move(result);
    refreshView();
}

void CheckInPageState::refreshView()
{
    ScanResultView::Context context;
    context.successMode = successMode();
    context.fillColor = successOverlayBackgroundColor();
    context.palette = _theme.config();
    context.translate = [this](const QString &key) { return translate(key); };
    ScanResultView view = ScanResultView::build(_result, context);
    if (view == _view)
        return;
    _view = std::move(view);
    Q_EMIT viewChanged();
}

void CheckInPageState::setAgreements(QList<Agreement> agreements, QString code)
{
    _agreementCode = std::move(code);
    _agreements = std::move(agreements);
    Q_EMIT agreementsChanged();
}

void CheckInPageState::setOverlay(ScannerOverlay::Kind overlay)
{
    if (_overlay == overlay)
        return;
    _overlay = overlay;
    Q_EMIT overlayChanged();
    // The agreements and their code belong to the signature overlay alone.
    if (_overlay != ScannerOverlay::Kind::Signature && (!_agreements.isEmpty() || !_agreementCode.isEmpty()))
        setAgreements({});
    // The badge depends on the success overlay being up.
    refreshView();
}

void CheckInPageState::enableWakeLock()
{
    if (_wakeLock.isEnabled()) {
        log(QStringLiteral("enableWakeLock(): do nothing because it is already on"));
        return;
    }
    log(QStringLiteral("enableWakeLock(): enabling because it was off"));
    _wakeLock.enable();
}

void CheckInPageState::submit(const QString &text)
{
    startDetached(QStringLiteral("onScanSubmitted"), onScanSubmitted(text));
}

bool CheckInPageState::submitWithoutEnter() const
{
    return _keyboardScanner.submitWithoutEnter();
}

void CheckInPageState::submitScannerText(const QString &text)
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
    // The field shows what is submitted, and keeps it after a failure.
    setInputText(code);
    submit(code);
}

void CheckInPageState::refuseTooLong()
{
    log(QStringLiteral("submitScannerText(): the code is longer than %1 characters; nothing is submitted").arg(ScannerText::maxLength));
    setInputText(QString());
    focusTextfield();
    _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.CODE_TOO_LONG")), true);
}

bool CheckInPageState::acceptsRoutedInput()
{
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

void CheckInPageState::onScanRouted(const QString &text)
{
    log(QStringLiteral("onScanRouted(): ") + text);
    if (!acceptsRoutedInput())
        return;
    setInputText(text);
    submitScannerText(text);
}

void CheckInPageState::onBurstRouted(const QString &text)
{
    log(QStringLiteral("onBurstRouted(): ") + text);
    if (!acceptsRoutedInput())
        return;
    setInputText(text);
    focusTextfield();
}

void CheckInPageState::onScanTooLong()
{
    log(QStringLiteral("onScanTooLong()"));
    if (acceptsRoutedInput())
        refuseTooLong();
}

void CheckInPageState::submitAgreements(const AgreementAnswers &answers)
{
    startDetached(QStringLiteral("onAgreementsSubmitted"), onAgreementsSubmitted(answers.items));
}

void CheckInPageState::print()
{
    startDetached(QStringLiteral("printNameBadge"), printNameBadge());
}

QCoro::Task<void> CheckInPageState::onScanSubmitted(QString text)
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("onScanSubmitted(): ") + text);
    if (text.isEmpty()) {
        ScanResult empty;
        empty.error = translate(QStringLiteral("FORMS.NO_INPUT"));
        co_await showFailure(empty);
        co_return;
    }
    if (text == _lastScannerInput) {
        log(QStringLiteral("onScanSubmitted(): exiting because input = lastScannerInput"));
        setInputText(QString());
        focusTextfield();
        _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.TICKET_ALREADY_SCANNED")));
        co_return;
    }
    _lastScannerInput = text;
    Q_EMIT inputTextChanged();
    // In flight until the result's overlay is decided: the view keeps the keyboard from the
    // field meanwhile, and routed scans are refused with a notice.
    const InFlight inFlight(this, _scansInFlight);
    const std::optional<ScanResult> result = co_await _scanner.submitScan(text);
    if (!self || !result)
        co_return;
    if (result->isFailure())
        co_await showFailure(*result);
    else if (result->needsAgreements)
        co_await showAgreements(*result, text);
    else
        co_await showSuccess(*result);
}

void CheckInPageState::onQRCodeDetected(const QVariantList &codes)
{
    const QString value = codes.isEmpty() ? QString() : codes.first().toMap().value(QStringLiteral("displayValue")).toString();
    log(QStringLiteral("onQRCodeDetected(): ") + value);
    setInputText(value);
    startDetached(QStringLiteral("onScanSubmitted"), onScanSubmitted(value));
}

QCoro::Task<void> CheckInPageState::showSuccess(ScanResult result)
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("showSuccess()"));
    feedback().playSuccess();
    setOverlay(ScannerOverlay::Kind::None);
    setAgreements({});
    setSuccessGreen(false);
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    const quint64 generation = ++_successGeneration;
    setOverlay(ScannerOverlay::Kind::Success);
    setSuccessGreen(true);
    setResult(std::move(result));
    setInputText(QString());
    startDetached(QStringLiteral("autoPrint"), autoPrint());
    focusTextfield();
    startDetached(QStringLiteral("showSuccess"), endSuccessGreen(generation));
}

QCoro::Task<void> CheckInPageState::endSuccessGreen(quint64 generation)
{
    QPointer<CheckInPageState> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(successGreenMs));
    // A newer success keeps its own full green time.
    if (self && generation == _successGeneration)
        setSuccessGreen(false);
}

QCoro::Task<void> CheckInPageState::showFailure(ScanResult result)
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("showFailure()"));
    feedback().playError();
    setOverlay(ScannerOverlay::Kind::None);
    setAgreements({});
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    setOverlay(ScannerOverlay::Kind::Failure);
    setResult(std::move(result));
}

QCoro::Task<void> CheckInPageState::showAgreements(ScanResult result, QString code)
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("showAgreements()"));
    feedback().playError();
    setOverlay(ScannerOverlay::Kind::None);
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    setOverlay(ScannerOverlay::Kind::Signature);
    QList<Agreement> agreements;
    if (result.guestInfo && result.guestInfo->agreements)
        agreements = *result.guestInfo->agreements;
    setAgreements(agreements, std::move(code));
    setResult(std::move(result));
}

QCoro::Task<void> CheckInPageState::onAgreementsSubmitted(QList<AgreementResult> results)
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("onAgreementsSubmitted()"));
    // The signature is the guest's handwriting: its size is enough for the log.
    for (const AgreementResult &answer : results)
        log(QStringLiteral("onAgreementsSubmitted(): ") + answer.id + QStringLiteral(", ") + agreementStatusName(answer.status)
            + QStringLiteral(", signature: ")
            + (answer.signature ? QString::number(answer.signature->size()) + QStringLiteral(" characters") : QStringLiteral("null")));
    const QString code = _agreementCode;
    if (_overlay != ScannerOverlay::Kind::Signature || code.isEmpty()) {
        log(QStringLiteral("onAgreementsSubmitted(): no signature overlay is open; nothing is sent"));
        co_return;
    }
    // One submission per overlay.
    _agreementCode.clear();
    std::optional<QList<AgreementResult>> answers = std::move(results);
    const std::optional<ScanResult> result = co_await _scanner.submitScan(code, std::move(answers));
    if (!self || !result)
        co_return;
    if (result->isFailure())
        co_await showFailure(*result);
    else
        co_await showSuccess(*result);
}

void CheckInPageState::onAgreementsCanceled()
{
    log(QStringLiteral("onAgreementsCanceled()"));
    reset();
}

void CheckInPageState::reset()
{
    log(QStringLiteral("reset()"));
    setOverlay(ScannerOverlay::Kind::Default);
    setAgreements({});
    setSuccessGreen(false);
    setInputText(QString());
    setResult(std::nullopt);
    _lastScannerInput.clear();
    Q_EMIT inputTextChanged();
    focusTextfield();
}

QCoro::Task<void> CheckInPageState::autoPrint()
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("autoPrint()"));
    const ScannerSettings settings = co_await _settings.getScannerSettings();
    if (self && settings.checkinPrintMode == CheckinPrintMode::autoPrintLabel)
        co_await printNameBadge();
}

QCoro::Task<void> CheckInPageState::printNameBadge()
{
    QPointer<CheckInPageState> self(this);
    const QString labelPath = _result ? _result->labelPath : QString();
    log(QStringLiteral("printNameBadge(): ") + labelPath);
    if (labelPath.isEmpty())
        co_return;
    const QString domain = co_await _domains.getDomain();
    if (!self)
        co_return;
    const QString url = domain + labelPath;
    log(QStringLiteral("printNameBadge(): printing path: ") + url);
    startDetached(QStringLiteral("printUsingAppSettings"), _print.printUsingAppSettings(url, false));
    focusTextfield();
}

void CheckInPageState::navigateToGuestDetails()
{
    log(QStringLiteral("navigateToGuestDetails()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/details"), _result ? _result->visitorId : QString());
}

void CheckInPageState::navigateToSettings()
{
    log(QStringLiteral("navigateToSettings()"));
    _navigation.navigateToNamedRoute(QStringLiteral("/settings"));
}

void CheckInPageState::focusTextfield()
{
    log(QStringLiteral("focusTextfield()"));
    Q_EMIT focusRequested();
}

QList<Ticket> CheckInPageState::getTickets() const
{
    return _result && _result->guestInfo ? _result->guestInfo->allTickets() : QList<Ticket>();
}

std::optional<CheckinMode> CheckInPageState::successMode() const
{
    if (_overlay != ScannerOverlay::Kind::Success || !_result)
        return std::nullopt;
    return ScanResultView::successModeOf(*_result);
}

QString CheckInPageState::getSuccessActionName() const
{
    const std::optional<CheckinMode> mode = successMode();
    return mode ? getCheckinModeName(*mode) : QString();
}

QString CheckInPageState::getCheckinModeName(CheckinMode mode) const
{
    switch (mode) {
    case CheckinMode::checkIn:
        return translate(QStringLiteral("CHECKIN_MODE.CHECK_IN_SUCCESS"));
    case CheckinMode::checkOut:
        return translate(QStringLiteral("CHECKIN_MODE.CHECK_OUT_SUCCESS"));
    case CheckinMode::checkInAndOut:
        return translate(QStringLiteral("CHECKIN_MODE.CHECK_IN_AND_OUT_SUCCESS"));
    default:
        return QString();
    }
}
