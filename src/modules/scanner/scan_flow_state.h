#pragma once

#include "entities/checkin/scan_result.h"
#include "entities/quorvel/agreement/agreement.h"
#include "scanner_input_state.h"
#include "scanner_overlay.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class CheckInLabelPrinter;
class FeedbackService;
class ScanSubmitter;
class WakeLock;

// The scanning flow of the screens that check guests in by scan (the door and the kiosk): a code
// goes through the scan pipeline, a sound plays and one result card rises after the previous one
// collapsed; the agreements to sign are kept with the code they were asked for; the label prints
// by itself after a check-in when the settings say so; the screen stays on while such a screen is
// shown. A screen derives from this, builds its own view record (refreshView) and adds what
// follows a shown card (cardShown): the door's green fill, the kiosk's return to the waiting card.
//
// Staffed and unattended screens differ in three rules only. Unattended, the field empties at
// every submission and keeps the keyboard, a routed code is welcome in every state, and a scan
// that asks for the guest's details (which staff would open) shows the failure card instead.
class ScanFlowState : public ScannerInputState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The state class of a scanning screen stands behind it")
    // Which card is up: one value, so two can never be up together. None only during the short
    // pause while one card collapses before the next rises.
    Q_PROPERTY(ScannerOverlay::Kind overlay READ overlay NOTIFY overlayChanged)
    Q_PROPERTY(QString lastScannerInput READ lastScannerInput NOTIFY inputTextChanged)
    Q_PROPERTY(AgreementList agreements READ agreementList NOTIFY agreementsChanged)
public:
    static constexpr int overlayPauseMs = 100;

    ~ScanFlowState() override;

    ScannerOverlay::Kind overlay() const { return _overlay; }
    QString lastScannerInput() const { return _lastScannerInput; }
    const QList<Agreement> &agreements() const { return _agreements; }
    AgreementList agreementList() const { return {_agreements}; }
    // The code whose agreements the signature card shows: the answers are sent with exactly this
    // code, not with whatever was scanned since. Empty when no signature card is open.
    QString pendingAgreementCode() const { return _agreementCode; }
    const std::optional<ScanResult> &currentResult() const { return _result; }
    // Scans handed to the pipeline whose card is not decided yet.
    int scansInFlight() const { return _scansInFlight; }

    // The operations; tests await them, the view starts them through the invokables.
    QCoro::Task<void> onScanSubmitted(QString text) override;
    // The first code of a camera frame is submitted like typed input.
    void onCameraDetection(const CameraDetection &detection) override;
    QCoro::Task<void> showSuccess(ScanResult result);
    QCoro::Task<void> showFailure(ScanResult result);
    QCoro::Task<void> showAgreements(ScanResult result, QString code);
    QCoro::Task<void> onAgreementsSubmitted(QList<AgreementResult> results);
    Q_INVOKABLE void onAgreementsCanceled();
    // Back to the waiting card; the last code may be scanned again.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void submitAgreements(const AgreementAnswers &answers);
    // Called by the view whenever it is shown: a screen shown on top may have let the lock go.
    // The screen stays on until the last scanning screen holding it is gone.
    Q_INVOKABLE void enableWakeLock();

Q_SIGNALS:
    void overlayChanged();
    void agreementsChanged();

protected:
    enum class Attendance { Staffed, Unattended };
    ScanFlowState(QString tag, Attendance attendance, QObject *parent);

    // Rebuilds the screen's view record from the result and the card; called on every change.
    virtual void refreshView() = 0;
    // A card has risen (Success, Failure or Signature); `card` is its number. Finishes when what
    // the screen does with a shown card is done.
    virtual QCoro::Task<void> cardShown(ScannerOverlay::Kind kind, quint64 card);
    bool acceptsRoutedInput() override;
    // The number of the card now up; every new card and every reset counts one on.
    quint64 card() const { return _card; }
    CheckInLabelPrinter &labels() const { return *_labels; }
    bool unattended() const { return _attendance == Attendance::Unattended; }

private:
    // Resolved at the first result, not with the screen: the sounds load after the first frame
    // (QuorvelScanner::reportReady) or, at the latest, for the first scan.
    static FeedbackService &feedback();
    // What the pipeline answered: nothing (it opened another screen), a failure, agreements to
    // sign (only for a first submission) or a success.
    QCoro::Task<void> showAnswer(std::optional<ScanResult> result, QString code, bool agreementsAllowed);
    // The shown card collapses; returns the number of the card that rises next.
    quint64 beginCard();
    void setOverlay(ScannerOverlay::Kind overlay);
    void setResult(std::optional<ScanResult> result);
    void setAgreements(QList<Agreement> agreements, QString code);
    void releaseWakeLock();

    ScanSubmitter &_scanner;
    WakeLock &_wakeLock;
    CheckInLabelPrinter *_labels;
    Attendance _attendance;

    ScannerOverlay::Kind _overlay = ScannerOverlay::Kind::Default;
    quint64 _card = 0;
    int _scansInFlight = 0;
    bool _holdsWakeLock = false;
    std::optional<ScanResult> _result;
    QString _lastScannerInput;
    // The open signature card's agreements and the code they were asked for, kept together.
    QList<Agreement> _agreements;
    QString _agreementCode;
};
