#include "check_in_page.h"

#include "di/locator.h"
#include "modules/scanner/detection_stream.h"
#include "base/exceptions.h"
#include "platform/wake_lock.h"
#include "services/hardware/feedback_service.h"
#include "services/hardware/print_service.h"
#include "services/local/domain_service.h"
#include "services/local/navigation_service.h"
#include "services/local/scanner_service.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/scanner_settings_service.h"
#include "states/theme_model.h"

#include <QPointer>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotimer.h>

CheckInPageState::CheckInPageState(QObject *parent)
    : QObject(parent)
    , Loggable(QStringLiteral("CheckInPage"))
    , _theme(getIt<ThemeModel>())
    , _navigation(getIt<NavigationService>())
    , _scanner(getIt<ScannerService>())
    , _settings(getIt<ScannerSettingsService>())
    , _snackbar(getIt<SnackbarService>())
    , _domains(getIt<DomainService>())
    , _print(getIt<PrintService>())
    , _feedback(getIt<FeedbackService>())
    , _l10n(getIt<LocalizationService>())
    , _wakeLock(getIt<WakeLock>())
    , _detections(new DetectionStream(this))
{
    log(QStringLiteral("initState()"));
    connect(_detections, &DetectionStream::detected, this, &CheckInPageState::onQRCodeDetected);
    connect(&_theme, &ThemeModel::configChanged, this, &CheckInPageState::successColorChanged);
    connect(&_l10n, &LocalizationService::tableChanged, this, &CheckInPageState::resultChanged);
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
    return _successGreen ? successGreen : _theme.config().backgroundOverlay;
}

void CheckInPageState::setSuccessGreen(bool green)
{
    if (_successGreen == green)
        return;
    _successGreen = green;
    Q_EMIT successColorChanged();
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
    Q_EMIT resultChanged();
}

void CheckInPageState::setAgreements(QList<Agreement> agreements)
{
    _agreements = std::move(agreements);
    Q_EMIT agreementsChanged();
}

void CheckInPageState::showOnly(Overlay overlay)
{
    // Exactly one overlay: two answers that arrive together must not leave two panels up.
    _showDefault = overlay == Overlay::Default;
    _showSuccess = overlay == Overlay::Success;
    _showFailure = overlay == Overlay::Failure;
    _showSignature = overlay == Overlay::Signature;
    Q_EMIT overlaysChanged();
    if (!_showSignature && !_agreements.isEmpty())
        setAgreements({});
}

void CheckInPageState::hideAllOverlays()
{
    _showDefault = _showSuccess = _showFailure = _showSignature = false;
    Q_EMIT overlaysChanged();
}

QVariantList CheckInPageState::agreementsForView() const
{
    QVariantList list;
    for (const Agreement &agreement : _agreements)
        list.append(agreement.toVariant());
    return list;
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

void CheckInPageState::submitAgreements(const QVariantList &results)
{
    QList<AgreementResult> list;
    for (const QVariant &item : results)
        list.append(AgreementResult::fromVariant(item.toMap()));
    startDetached(QStringLiteral("onAgreementsSubmitted"), onAgreementsSubmitted(list));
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
    const std::optional<ScanResult> result = co_await _scanner.submitScan(text);
    if (!self || !result)
        co_return;
    if (result->isFailure())
        co_await showFailure(*result);
    else if (result->needsAgreements)
        co_await showAgreements(*result);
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
    _feedback.playSuccess();
    hideAllOverlays();
    setAgreements({});
    setSuccessGreen(false);
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    const quint64 generation = ++_successGeneration;
    showOnly(Overlay::Success);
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
    _feedback.playError();
    hideAllOverlays();
    setAgreements({});
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    showOnly(Overlay::Failure);
    setResult(std::move(result));
}

QCoro::Task<void> CheckInPageState::showAgreements(ScanResult result)
{
    QPointer<CheckInPageState> self(this);
    log(QStringLiteral("showAgreements()"));
    _feedback.playError();
    hideAllOverlays();
    co_await QCoro::sleepFor(std::chrono::milliseconds(overlayPauseMs));
    if (!self)
        co_return;
    showOnly(Overlay::Signature);
    QList<Agreement> agreements;
    if (result.guestInfo && result.guestInfo->agreements)
        agreements = *result.guestInfo->agreements;
    setAgreements(agreements);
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
    const QString text = _lastScannerInput;
    std::optional<QList<AgreementResult>> answers = results;
    const std::optional<ScanResult> result = co_await _scanner.submitScan(text, answers);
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
    showOnly(Overlay::Default);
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

QString CheckInPageState::getGuestName() const
{
    if (!_result)
        return translate(QStringLiteral("SCANNER.NO_GUEST_FOUND"));
    if (_result->guestList) {
        QStringList selected;
        for (const GuestListElement &person : *_result->guestList)
            if (person.selected)
                selected.append(person.name);
        if (!selected.isEmpty())
            return selected.join(QStringLiteral(", "));
    }
    if (!_result->guestInfo)
        return QString();
    const GuestInfo &guest = *_result->guestInfo;
    const QString name = (guest.firstName.value_or(QString()) + QLatin1Char(' ') + guest.lastName.value_or(QString())).trimmed();
    if (!name.isEmpty())
        return name;
    return guest.email.value_or(QString());
}

QString CheckInPageState::getGuestSubtitle() const
{
    if (!_result || !_result->guestInfo)
        return QString();
    const GuestInfo &guest = *_result->guestInfo;
    if (!guest.company || guest.company->isEmpty())
        return QString();
    if (guest.position && !guest.position->isEmpty())
        return *guest.company + QStringLiteral(", ") + *guest.position;
    return *guest.company;
}

QList<Ticket> CheckInPageState::getTickets() const
{
    QList<Ticket> tickets;
    if (!_result || !_result->guestInfo)
        return tickets;
    const GuestInfo &guest = *_result->guestInfo;
    if (guest.ticket)
        tickets.append(*guest.ticket);
    if (guest.additionalTickets)
        tickets.append(*guest.additionalTickets);
    return tickets;
}

QVariantList CheckInPageState::ticketsForView() const
{
    QVariantList list;
    for (const Ticket &ticket : getTickets())
        list.append(ticket.toVariant());
    return list;
}

std::optional<CheckinMode> CheckInPageState::successMode() const
{
    if (!_showSuccess || !_result || !_result->settings)
        return std::nullopt;
    if (_result->isClientCard)
        return CheckinMode::checkIn;
    const CheckinMode mode = _result->settings->checkinMode;
    if (mode != CheckinMode::checkInAndOut || !_result->guestList)
        return mode;
    // The marks are those the lookup reported, before this scan's request.
    const QList<GuestListElement> &party = *_result->guestList;
    switch (_result->settings->escortCheckinMode) {
    case EscortCheckinMode::explicitGuest:
        for (const GuestListElement &person : party)
            if (person.selected)
                return person.checkedIn ? CheckinMode::checkOut : CheckinMode::checkIn;
        return CheckinMode::checkIn;
    case EscortCheckinMode::all: {
        const auto in = std::count_if(party.begin(), party.end(), [](const GuestListElement &p) { return p.checkedIn; });
        if (in == party.size())
            return CheckinMode::checkOut;
        if (in == 0)
            return CheckinMode::checkIn;
        return mode;
    }
    case EscortCheckinMode::mainGuestOnly:
        return !party.isEmpty() && party.first().checkedIn ? CheckinMode::checkOut : CheckinMode::checkIn;
    case EscortCheckinMode::manualSelection:
        return mode;
    }
    return mode;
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

QString CheckInPageState::eventNote() const
{
    return _result && _result->guestInfo ? _result->guestInfo->eventInternalNote.value_or(QString()) : QString();
}

QString CheckInPageState::internalNote() const
{
    return _result && _result->guestInfo ? _result->guestInfo->internalNote.value_or(QString()) : QString();
}

QVariant CheckInPageState::seat() const
{
    if (!_result || !_result->guestInfo || !_result->guestInfo->ticket || !_result->guestInfo->ticket->chair)
        return QVariant();
    return _result->guestInfo->ticket->chair->toVariant();
}

bool CheckInPageState::vip() const
{
    return _result && _result->guestInfo && _result->guestInfo->vip.value_or(false);
}

QVariant CheckInPageState::ticketResponse() const
{
    if (!_result || !_result->ticketResponse)
        return QVariant();
    return _result->ticketResponse->toVariant();
}

QString CheckInPageState::failureMessage() const
{
    return _result ? _result->error : translate(QStringLiteral("LOGIN.UNKNOWN_EXCEPTION"));
}
