#pragma once

#include "entities/checkin/scan_result.h"
#include "entities/settings/check_in_settings_enums.h"
#include "services/local/logging_service.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class DetectionStream;
class DomainService;
class FeedbackService;
class LocalizationService;
class NavigationService;
class PrintService;
class ScannerService;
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
    Q_PROPERTY(bool showDefaultOverlay READ showDefaultOverlay NOTIFY overlaysChanged)
    Q_PROPERTY(bool showSuccessOverlay READ showSuccessOverlay NOTIFY overlaysChanged)
    Q_PROPERTY(bool showFailureOverlay READ showFailureOverlay NOTIFY overlaysChanged)
    Q_PROPERTY(bool showSignatureOverlay READ showSignatureOverlay NOTIFY overlaysChanged)
    Q_PROPERTY(QColor successOverlayBackgroundColor READ successOverlayBackgroundColor NOTIFY successColorChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QString lastScannerInput READ lastScannerInput NOTIFY inputTextChanged)
    Q_PROPERTY(QVariantList agreements READ agreementsForView NOTIFY agreementsChanged)
    Q_PROPERTY(DetectionStream *detections READ detections CONSTANT)
    // What the overlays show of the current result.
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(bool ticketScan READ ticketScan NOTIFY resultChanged)
    Q_PROPERTY(QString guestName READ getGuestName NOTIFY resultChanged)
    Q_PROPERTY(QString guestSubtitle READ getGuestSubtitle NOTIFY resultChanged)
    Q_PROPERTY(QVariantList tickets READ ticketsForView NOTIFY resultChanged)
    Q_PROPERTY(QString successActionName READ getSuccessActionName NOTIFY resultChanged)
    Q_PROPERTY(QString eventNote READ eventNote NOTIFY resultChanged)
    Q_PROPERTY(QString internalNote READ internalNote NOTIFY resultChanged)
    Q_PROPERTY(QVariant seat READ seat NOTIFY resultChanged)
    Q_PROPERTY(bool vip READ vip NOTIFY resultChanged)
    Q_PROPERTY(bool printOffered READ printOffered NOTIFY resultChanged)
    Q_PROPERTY(QVariant ticketResponse READ ticketResponse NOTIFY resultChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY resultChanged)
    Q_PROPERTY(bool guestKnown READ guestKnown NOTIFY resultChanged)
public:
    static constexpr int overlayPauseMs = 100;
    static constexpr int successGreenMs = 2000;
    static inline const QColor successGreen = QColor(0xFF00C853u);

    explicit CheckInPageState(QObject *parent = nullptr);
    ~CheckInPageState() override;

    bool showDefaultOverlay() const { return _showDefault; }
    bool showSuccessOverlay() const { return _showSuccess; }
    bool showFailureOverlay() const { return _showFailure; }
    bool showSignatureOverlay() const { return _showSignature; }
    QColor successOverlayBackgroundColor() const;
    bool successOverlayIsGreen() const { return _successGreen; }
    QString inputText() const { return _inputText; }
    void setInputText(const QString &text);
    QString lastScannerInput() const { return _lastScannerInput; }
    const QList<Agreement> &agreements() const { return _agreements; }
    QVariantList agreementsForView() const;
    DetectionStream *detections() const { return _detections; }
    const std::optional<ScanResult> &currentResult() const { return _result; }

    bool hasResult() const { return _result.has_value(); }
    bool ticketScan() const { return _result && _result->isTicketScan; }
    QVariantList ticketsForView() const;
    QString eventNote() const;
    QString internalNote() const;
    QVariant seat() const;
    bool vip() const;
    bool printOffered() const { return _result && !_result->labelPath.isEmpty(); }
    QVariant ticketResponse() const;
    QString failureMessage() const;
    bool guestKnown() const { return _result && _result->guestInfo.has_value(); }

    // The operations; tests await them, the view starts them through the invokables below.
    QCoro::Task<void> onScanSubmitted(QString text);
    void onQRCodeDetected(const QVariantList &codes);
    QCoro::Task<void> showSuccess(ScanResult result);
    QCoro::Task<void> showFailure(ScanResult result);
    QCoro::Task<void> showAgreements(ScanResult result);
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

    QString getGuestName() const;
    QString getGuestSubtitle() const;
    QList<Ticket> getTickets() const;
    QString getSuccessActionName() const;
    QString getCheckinModeName(CheckinMode mode) const;
    // The mode whose success text the badge shows (before translation); none when nothing is shown.
    std::optional<CheckinMode> successMode() const;

    // Entry points for the view; each starts its operation and returns.
    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void submitAgreements(const QVariantList &results);
    Q_INVOKABLE void print();

Q_SIGNALS:
    void overlaysChanged();
    void successColorChanged();
    void inputTextChanged();
    void agreementsChanged();
    void resultChanged();
    // To the view: give the input field the keyboard focus.
    void focusRequested();

private:
    // The second half of a success: back to the neutral fill after the green time.
    QCoro::Task<void> endSuccessGreen(quint64 generation);
    enum class Overlay { Default, Success, Failure, Signature };
    void showOnly(Overlay overlay);
    void hideAllOverlays();
    void setSuccessGreen(bool green);
    void setResult(std::optional<ScanResult> result);
    void setAgreements(QList<Agreement> agreements);
    QString translate(const QString &key) const;

    ThemeModel &_theme;
    NavigationService &_navigation;
    ScannerService &_scanner;
    ScannerSettingsService &_settings;
    SnackbarService &_snackbar;
    DomainService &_domains;
    PrintService &_print;
    FeedbackService &_feedback;
    LocalizationService &_l10n;
    WakeLock &_wakeLock;
    DetectionStream *_detections;

    bool _showDefault = true;
    bool _showSuccess = false;
    bool _showFailure = false;
    bool _showSignature = false;
    bool _successGreen = false;
    // Counts successes, so a success's colour timer only turns its own overlay neutral.
    quint64 _successGeneration = 0;
    std::optional<ScanResult> _result;
    QString _lastScannerInput;
    QList<Agreement> _agreements;
    QString _inputText;
};
