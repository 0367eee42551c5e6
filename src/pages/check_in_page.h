#pragma once

#include "entities/checkin/scan_result.h"
#include "modules/scanner/scan_result_view.h"
#include "modules/scanner/scanner_overlay.h"
#include "entities/settings/check_in_settings_enums.h"
#include "services/local/logging_service.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class DetectionStream;
class DomainService;
class FeedbackService;
class KeyboardScannerSettingsService;
class LocalizationService;
class NavigationService;
class DocumentPrinter;
class ScanSubmitter;
class ScannerSettingsService;
class SnackbarService;
class ThemeModel;
class WakeLock;

// The door screen: the hand-held scanner types a code into the input field and presses Enter;
// the code goes through the scan pipeline, a sound plays and one of the result overlays slides
// up. After a success the guest's label can print by itself. The only guard against repeated
// input is the last submitted text.
class CheckInPageState : public QObject, private Loggable
{
    Q_OBJECT
    QML_ELEMENT
    // Which overlay is up: one value, so two can never be up together.
    Q_PROPERTY(ScannerOverlay::Kind overlay READ overlay NOTIFY overlayChanged)
    // What the overlays show of the current result, decided in C++.
    Q_PROPERTY(ScanResultView view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QString lastScannerInput READ lastScannerInput NOTIFY inputTextChanged)
    Q_PROPERTY(AgreementList agreements READ agreementList NOTIFY agreementsChanged)
    Q_PROPERTY(DetectionStream *detections READ detections CONSTANT)
    // A burst of keys followed by a short pause is a scan (scanners that send no Enter).
    Q_PROPERTY(bool submitWithoutEnter READ submitWithoutEnter NOTIFY submitWithoutEnterChanged)
public:
    static constexpr int overlayPauseMs = 100;
    static constexpr int successGreenMs = 2000;

    explicit CheckInPageState(QObject *parent = nullptr);
    ~CheckInPageState() override;

    ScannerOverlay::Kind overlay() const { return _overlay; }
    const ScanResultView &view() const { return _view; }
    QColor successOverlayBackgroundColor() const;
    QString inputText() const { return _inputText; }
    void setInputText(const QString &text);
    QString lastScannerInput() const { return _lastScannerInput; }
    const QList<Agreement> &agreements() const { return _agreements; }
    AgreementList agreementList() const { return {_agreements}; }
    // The code whose agreements the signature overlay shows: the answers are sent with exactly
    // this code, not with whatever was scanned since.
    QString pendingAgreementCode() const { return _agreementCode; }
    DetectionStream *detections() const { return _detections; }
    const std::optional<ScanResult> &currentResult() const { return _result; }
    bool submitWithoutEnter() const;
    // Scans handed to the pipeline whose result is not shown yet; the view keeps the keyboard
    // from the field meanwhile.
    int scansInFlight() const { return _scansInFlight; }

    // The operations; tests await them, the view starts them through the invokables below.
    QCoro::Task<void> onScanSubmitted(QString text);
    void onQRCodeDetected(const QVariantList &codes);
    QCoro::Task<void> showSuccess(ScanResult result);
    QCoro::Task<void> showFailure(ScanResult result);
    QCoro::Task<void> showAgreements(ScanResult result, QString code);
    QCoro::Task<void> onAgreementsSubmitted(QList<AgreementResult> results);
    Q_INVOKABLE void onAgreementsCanceled();
    Q_INVOKABLE void reset();
    QCoro::Task<void> autoPrint();
    QCoro::Task<void> printNameBadge();
    Q_INVOKABLE void navigateToGuestDetails();
    Q_INVOKABLE void navigateToSettings();
    Q_INVOKABLE void focusTextfield();
    // Called by the view whenever it is built: keeps the screen on while the page lives.
    Q_INVOKABLE void enableWakeLock();

    QString getGuestName() const { return _view.guestName; }
    QString getGuestSubtitle() const { return _view.subtitle; }
    QList<Ticket> getTickets() const;
    QString getSuccessActionName() const;
    QString getCheckinModeName(CheckinMode mode) const;
    // The mode whose success text the badge shows (before translation); none when nothing is shown.
    std::optional<CheckinMode> successMode() const;

    // Entry points for the view; each starts its operation and returns.
    Q_INVOKABLE void submit(const QString &text);
    // What the scanner field submits, typed there or routed there: the scanner text rule
    // (ScannerText::clean) applies, a code longer than any code is refused with a notice, and a
    // text that the rule empties is not submitted. An empty field is submitted as it is.
    Q_INVOKABLE void submitScannerText(const QString &text);
    // A scan caught while the field did not have the keyboard (ScannerKeyRouter). It goes into
    // the field and is submitted, unless the failure overlay waits for its reset button or a scan
    // is still being processed: then it goes nowhere, as a code typed then always did, and a
    // notice says why.
    Q_INVOKABLE void onScanRouted(const QString &text);
    // A burst without Enter caught outside the field: into the field, not submitted (the same
    // conditions as a routed scan).
    Q_INVOKABLE void onBurstRouted(const QString &text);
    // A burst caught outside the field was too long to be a code.
    Q_INVOKABLE void onScanTooLong();
    Q_INVOKABLE void submitAgreements(const AgreementAnswers &answers);
    Q_INVOKABLE void print();

Q_SIGNALS:
    void overlayChanged();
    void viewChanged();
    void inputTextChanged();
    void agreementsChanged();
    // To the view: give the input field the keyboard focus.
    void focusRequested();
    void submitWithoutEnterChanged();

private:
    // Resolved at the first result, not with the page: the sounds load after the page's first
    // frame (QuorvelScanner::reportReady) or, at the latest, for the first scan.
    static FeedbackService &feedback();
    // The second half of a success: back to the neutral fill after the green time.
    QCoro::Task<void> endSuccessGreen(quint64 generation);
    void setOverlay(ScannerOverlay::Kind overlay);
    void setSuccessGreen(bool green);
    void setResult(std::optional<ScanResult> result);
    void setAgreements(QList<Agreement> agreements, QString code = {});
    void refreshView();
    QString translate(const QString &key) const;
    // Whether a routed scan may go into the field now; if not, the notice that says why is shown.
    bool acceptsRoutedInput();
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
    KeyboardScannerSettingsService &_keyboardScanner;
    DetectionStream *_detections;

    int _scansInFlight = 0;
    ScannerOverlay::Kind _overlay = ScannerOverlay::Kind::Default;
    bool _successGreen = false;
    // Counts successes, so a success's colour timer only turns its own overlay neutral.
    quint64 _successGeneration = 0;
    std::optional<ScanResult> _result;
    ScanResultView _view;
    QString _lastScannerInput;
    QList<Agreement> _agreements;
    QString _agreementCode;
    QString _inputText;
};
