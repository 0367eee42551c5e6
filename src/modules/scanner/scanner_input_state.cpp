/*
 * Gives every scanning screen one path from its scanner field, routed keys and camera to the
 * screen's own handling. Text goes through submitScannerText, which cleans it with
 * ScannerText::clean, refuses codes over ScannerText::maxLength with a snackbar, and drops text
 * that cleaning empties. What survives is written into the field and handed to the screen's
 * onScanSubmitted as a detached task. Routed input first asks acceptsRoutedInput, and focus
 * requests wait while a PIN keypad is open.
 */
#include "scanner_input_state.h"

#include "base/scanner_text.h"
#include "di/locator.h"
#include "services/local/snackbar_service.h"
#include "services/quorvel/localization_service.h"
#include "services/settings/keyboard_scanner_settings_service.h"
#include "states/kiosk_model.h"

ScannerInputState::ScannerInputState(QString tag, Keyboard keyboard, QObject *parent)
    : QObject(parent)
    , Loggable(std::move(tag))
    , _snackbar(getIt<SnackbarService>())
    , _l10n(getIt<LocalizationService>())
    , _keyboardScanner(getIt<KeyboardScannerSettingsService>())
    , _kiosk(getIt<KioskModel>())
    , _detections(new DetectionStream(this))
    , _keepsKeyboard(keyboard == Keyboard::Kept)
{
    connect(&_keyboardScanner, &KeyboardScannerSettingsService::submitWithoutEnterChanged, this,
            &ScannerInputState::submitWithoutEnterChanged);
    connect(_detections, &DetectionStream::detected, this, &ScannerInputState::onCameraDetection);
    // focusTextfield refuses while the keypad is open, so closing it is when the field gets the
    // keyboard back.
    connect(&_kiosk, &KioskModel::keypadOpenChanged, this, [this] {
        Q_EMIT keypadOpenChanged();
        if (!_kiosk.keypadOpen())
            focusTextfield();
    });
}

ScannerInputState::~ScannerInputState()
{
    // A detection arriving while the screen is taken down must not reach a half-destroyed screen.
    disconnect(_detections, nullptr, this, nullptr);
}

QString ScannerInputState::translate(const QString &key) const
{
    return _l10n.translate(key);
}

void ScannerInputState::setInputText(const QString &text)
{
    // Equal text emits no change signal.
    if (_inputText == text)
        return;
    _inputText = text;
    Q_EMIT inputTextChanged();
}

bool ScannerInputState::submitWithoutEnter() const
{
    return _keyboardScanner.submitWithoutEnter();
}

void ScannerInputState::submit(const QString &text)
{
    // startDetached runs the screen's coroutine without waiting, so submit returns before the
    // operation finishes.
    startDetached(QStringLiteral("onScanSubmitted"), onScanSubmitted(text));
}

void ScannerInputState::submitScannerText(const QString &text)
{
    // An empty field skips cleaning and goes to the screen as it is.
    if (text.isEmpty()) {
        submit(text);
        return;
    }
    const QString code = ScannerText::clean(text);
    // The limit applies to the cleaned code, so prefixes and control characters the rule removes
    // do not count against it.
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
    // The field shows what is submitted, and keeps it where the screen keeps a failed code.
    setInputText(code);
    submit(code);
}

void ScannerInputState::refuseTooLong()
{
    log(QStringLiteral("submitScannerText(): the code is longer than %1 characters; nothing is submitted").arg(ScannerText::maxLength));
    setInputText(QString());
    focusTextfield();
    _snackbar.showSnackBar(translate(QStringLiteral("SCANNER.CODE_TOO_LONG")), true);
}

void ScannerInputState::onScanRouted(const QString &text)
{
    log(QStringLiteral("onScanRouted(): ") + logValue(text));
    if (!acceptsRoutedInput())
        return;
    // The raw text shows first; submitScannerText then replaces it with the cleaned code or clears
    // it.
    setInputText(text);
    submitScannerText(text);
}

void ScannerInputState::onBurstRouted(const QString &text)
{
    log(QStringLiteral("onBurstRouted(): ") + logValue(text));
    if (!acceptsRoutedInput())
        return;
    setInputText(text);
    focusTextfield();
}

void ScannerInputState::onScanTooLong()
{
    log(QStringLiteral("onScanTooLong()"));
    // A screen that refuses routed input shows its own notice, so no second one is added here.
    if (acceptsRoutedInput())
        refuseTooLong();
}

bool ScannerInputState::keypadOpen() const
{
    return _kiosk.keypadOpen();
}

void ScannerInputState::focusTextfield()
{
    if (_kiosk.keypadOpen()) {
        log(QStringLiteral("focusTextfield(): a PIN keypad is open; the field waits"));
        return;
    }
    log(QStringLiteral("focusTextfield()"));
    Q_EMIT focusRequested();
}
