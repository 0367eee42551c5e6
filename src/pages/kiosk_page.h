#pragma once

#include "entities/checkin/scan_result.h"
#include "entities/quorvel/agreement/agreement.h"
#include "modules/kiosk/kiosk_card_view.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/scanner/scanner_overlay.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class DetectionStream;
class DocumentPrinter;
class DomainService;
class FeedbackService;
class KeyboardScannerSettingsService;
class KioskModel;
class LocalizationService;
class NavigationService;
class ScanSubmitter;
class ScannerSettingsService;
class SnackbarService;
class ThemeModel;
class WakeLock;

// The self-service door: guests scan their own code and get a large friendly card, green for a
// success and red for anything else, which closes by itself after a while. The same scan
// pipeline as the staff page; no names, notes or buttons. Only the lock button and the PIN lead
// out: while the page is open with a PIN the kiosk is locked (KioskModel), so the router refuses
// every other screen, including the details a scan would open.
class KioskPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // Which card is up: Default is the waiting card, Signature the agreements. None only during
    // the short pause while one card collapses before the next rises.
    Q_PROPERTY(ScannerOverlay::Kind overlay READ overlay NOTIFY overlayChanged)
    Q_PROPERTY(KioskCardView view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QString lastScannerInput READ lastScannerInput NOTIFY inputTextChanged)
    Q_PROPERTY(AgreementList agreements READ agreementList NOTIFY agreementsChanged)
    Q_PROPERTY(DetectionStream *detections READ detections CONSTANT)
    // The keypad of the unlock sheet; it holds the PIN from the moment the sheet is asked for.
    Q_PROPERTY(NumericKeypadState *unlockKeypad READ unlockKeypad CONSTANT)
    // A burst of keys followed by a short pause is a scan (scanners that send no Enter).
    Q_PROPERTY(bool submitWithoutEnter READ submitWithoutEnter NOTIFY submitWithoutEnterChanged)
public:
    static constexpr int overlayPauseMs = 100;
    static constexpr std::chrono::milliseconds successReturn{5000};
    static constexpr std::chrono::milliseconds failureReturn{10000};

    explicit KioskPageState(QObject *parent = nullptr);
    ~KioskPageState() override;

    ScannerOverlay::Kind overlay() const { return _overlay; }
    const KioskCardView &view() const { return _view; }
    QString inputText() const { return _inputText; }
    void setInputText(const QString &text);
    QString lastScannerInput() const { return _lastScannerInput; }
    const QList<Agreement> &agreements() const { return _agreements; }
    AgreementList agreementList() const { return {_agreements}; }
    // The code the open agreement card belongs to; empty when none is open.
    QString pendingAgreementCode() const { return _agreementCode; }
    DetectionStream *detections() const { return _detections; }
    NumericKeypadState *unlockKeypad() const { return _unlockKeypad; }
    const std::optional<ScanResult> &currentResult() const { return _result; }
    bool submitWithoutEnter() const;
    // Tests shorten the cards' return to the waiting card.
    void setReturnDelays(std::chrono::milliseconds success, std::chrono::milliseconds failure);

    // The operations; tests await them, the view starts them through the invokables below. The
    // show operations finish when their card has returned to the waiting card (or was replaced).
    QCoro::Task<void> onScanSubmitted(QString text);
    void onQRCodeDetected(const QVariantList &codes);
    QCoro::Task<void> showSuccess(ScanResult result);
    QCoro::Task<void> showFailure(ScanResult result);
    QCoro::Task<void> showAgreements(ScanResult result, QString code);
    QCoro::Task<void> onAgreementsSubmitted(QList<AgreementResult> results);
    Q_INVOKABLE void onAgreementsCanceled();
    Q_INVOKABLE void reset();
    QCoro::Task<void> printNameBadge(QString labelPath);
    // Whether the success card announces a check-in (logs the rule that decided).
    bool isCheckin() const;

    // The lock button: leaves at once without a PIN, else asks the view for the unlock sheet.
    Q_INVOKABLE void onUnlockButtonPressed();
    // The view closed the unlock sheet: the keypad stops watching and the field takes the keys.
    Q_INVOKABLE void unlockSheetClosed();
    Q_INVOKABLE void focusTextfield();
    // Called by the view whenever it is shown: keeps the screen on while the page lives.
    Q_INVOKABLE void enableWakeLock();

    // Entry points for the view; each starts its operation and returns.
    Q_INVOKABLE void submit(const QString &text);
    // What the scanner field submits, typed there or routed there: the scanner text rule
    // (ScannerText::clean) applies, a code longer than any code is refused with a notice, and a
    // text that the rule empties is not submitted. An empty field is submitted as it is.
    Q_INVOKABLE void submitScannerText(const QString &text);
    // A scan caught while the field did not have the keyboard (ScannerKeyRouter): submitted like
    // a typed one. The kiosk takes a new code in every state.
    Q_INVOKABLE void onScanRouted(const QString &text);
    // A burst without Enter caught outside the field: into the field, not submitted.
    Q_INVOKABLE void onBurstRouted(const QString &text);
    // A burst caught outside the field was too long to be a code.
    Q_INVOKABLE void onScanTooLong();
    Q_INVOKABLE void submitAgreements(const AgreementAnswers &answers);

Q_SIGNALS:
    void overlayChanged();
    void viewChanged();
    void inputTextChanged();
    void agreementsChanged();
    void focusRequested();
    void submitWithoutEnterChanged();
    // To the view: open the unlock sheet with unlockKeypad.
    void unlockRequested();
    // To the view: close the unlock sheet (the kiosk was left, or the keypad was left alone).
    void unlockSheetDone();

private:
    // Resolved at the first result, not with the page: the sounds load after the page's first
    // frame (QuorvelScanner::reportReady) or, at the latest, for the first scan.
    static FeedbackService &feedback();
    // Starts a card: the shown one collapses; returns the card's number.
    quint64 beginCard();
    // Waits, then returns to the waiting card unless a newer card or a reset came meanwhile.
    QCoro::Task<void> returnAfter(std::chrono::milliseconds delay, quint64 card, QString op);
    QCoro::Task<void> autoPrint(QString labelPath);
    void leave();
    void setOverlay(ScannerOverlay::Kind overlay);
    void setResult(std::optional<ScanResult> result);
    void setAgreements(QList<Agreement> agreements, QString code);
    void refreshView();
    QString translate(const QString &key) const;
    void refuseTooLong();

    ThemeModel &_theme;
    NavigationService &_navigation;
    ScanSubmitter &_scanner;
    ScannerSettingsService &_settings;
    SnackbarService &_snackbar;
    DomainService &_domains;
    DocumentPrinter &_print;
    LocalizationService &_l10n;
    WakeLock &_wakeLock;
    KioskModel &_kiosk;
    KeyboardScannerSettingsService &_keyboardScanner;
    DetectionStream *_detections;
    NumericKeypadState *_unlockKeypad;

    ScannerOverlay::Kind _overlay = ScannerOverlay::Kind::Default;
    // Counts cards and resets: a card's timer only closes its own card.
    quint64 _card = 0;
    std::chrono::milliseconds _successReturn = successReturn;
    std::chrono::milliseconds _failureReturn = failureReturn;
    std::optional<ScanResult> _result;
    KioskCardView _view;
    QString _lastScannerInput;
    // The open agreement card's agreements and the code they were asked for, kept together: the
    // answers go out with exactly this code, whatever was scanned since.
    QList<Agreement> _agreements;
    QString _agreementCode;
    QString _inputText;
};
