#pragma once

#include "entities/quorvel/guest/guest_info.h"
#include "modules/nfc/nfc_writer_view.h"
#include "modules/scanner/scanner_input_state.h"
#include "modules/scanner/scanner_overlay.h"
#include "services/hardware/nfc_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class GuestLookup;
class NavigationService;
class ThemeModel;

// The client card writer: staff scan a guest's code (with the camera, or with the hand-held
// scanner into the field, under the same scanner text rule as the door), the guest is looked up, and the write button opens a card session that
// writes the guest's identity to the next card held to the reader.
//
// A card session belongs to the guest on the success panel: whatever takes that guest off the
// panel (reset, another scan, leaving the screen) ends the session, so a card held later never
// gets the identity of a guest nobody sees any more.
//
// A desktop shows no system sheet for NFC, so the panel itself tells staff how the session ended:
// written, the card refused (and why), the card taken away too early, or the reader gone.
class NfcWriterPageState : public ScannerInputState
{
    Q_OBJECT
    QML_ELEMENT
    // Default (waiting for a code), Success (guest found), Failure (none); None while the panels
    // are down, at the start and during the pause after a reset.
    Q_PROPERTY(ScannerOverlay::Kind overlay READ overlay NOTIFY overlayChanged)
    Q_PROPERTY(bool cameraShown READ cameraShown NOTIFY cameraShownChanged)
    // A card session was opened for the guest on the success panel.
    Q_PROPERTY(bool writing READ writing NOTIFY writingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(NfcWriterView view READ view NOTIFY viewChanged)
    // How the last card session of the guest on the panel ended, and the line that says so.
    Q_PROPERTY(Outcome outcome READ outcome NOTIFY outcomeChanged)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY outcomeChanged)
public:
    enum class Outcome {
        // No session ended with a card since the guest came to the panel, or the button was pressed.
        None,
        Written,
        Refused,
        // The card went away during the write.
        Lost,
        // The reader's service ended the session.
        ReaderGone,
    };
    Q_ENUM(Outcome)

    static constexpr std::chrono::milliseconds pause{200};
    static inline const QString notFoundText = QStringLiteral("Fehler: Kein Gast für diesen QR Code gefunden");
    // The outcome lines; a written card names its guest ("Karte für Anna Muster geschrieben").
    static QString outcomeTextFor(const NfcWriteOutcome &outcome, const QString &guestName);

    explicit NfcWriterPageState(QObject *parent = nullptr);
    ~NfcWriterPageState() override;

    ScannerOverlay::Kind overlay() const { return _overlay; }
    bool cameraShown() const { return _cameraShown; }
    bool writing() const { return _writing; }
    QString errorText() const { return _errorText; }
    const NfcWriterView &view() const { return _view; }
    Outcome outcome() const { return _outcome; }
    QString outcomeText() const { return _outcomeText; }
    // The guest found last; a reset keeps it.
    const std::optional<GuestInfo> &guest() const { return _guest; }

    // The operations; tests await them, the view starts them through the invokables below.
    // One capture, from the camera or the hand-held scanner: looks the guest up and shows the
    // success or the failure panel.
    QCoro::Task<void> onQRCodeDetected(QString text);
    // The hand-held scanner's Enter: the field empties at once and keeps the keys, so the next
    // code never lands behind this one.
    QCoro::Task<void> onScanSubmitted(QString text) override;
    // Opens a card session for the guest, or, when one is open, ends it and resets.
    QCoro::Task<void> onWritePressed();
    // Takes the panels down and shows the waiting panel after the pause.
    QCoro::Task<void> reset();
    // A frame of the camera: see the .cpp for why a code the camera keeps seeing counts once.
    void onCameraDetection(const CameraDetection &detection) override;

    // Entry points for the view; each starts its operation and returns.
    Q_INVOKABLE void write();
    Q_INVOKABLE void requestReset();
    Q_INVOKABLE void onBackPressed();

Q_SIGNALS:
    void overlayChanged();
    void cameraShownChanged();
    void writingChanged();
    void errorTextChanged();
    void viewChanged();
    void outcomeChanged();

private:
    // The service's word that a session ended with a card; only this screen's open session counts.
    void onSessionFinished(NfcService::SessionId session, const NfcWriteOutcome &outcome);
    void setOutcome(Outcome outcome, const QString &text);
    // After the pause: the camera, and the waiting panel unless something newer took the panels
    // meanwhile (a capture's answer, another reset).
    QCoro::Task<void> showDefaultAfterPause(quint64 epoch);
    // Ends the session this screen opened, if any.
    QCoro::Task<void> endSession();
    void setOverlay(ScannerOverlay::Kind overlay);
    void setCameraShown(bool shown);
    void setWriting(bool writing);
    void setErrorText(const QString &text);
    void refreshView();

    GuestLookup &_lookup;
    NfcService &_nfc;
    NavigationService &_navigation;
    ThemeModel &_theme;

    ScannerOverlay::Kind _overlay = ScannerOverlay::Kind::None;
    bool _cameraShown = false;
    bool _writing = false;
    QString _errorText;
    std::optional<GuestInfo> _guest;
    NfcWriterView _view;
    Outcome _outcome = Outcome::None;
    QString _outcomeText;
    // The card session this screen opened and has not seen end; 0: none (or NFC not available).
    NfcService::SessionId _session = 0;
    // The code the camera delivered last; forgotten by a reset.
    QString _lastCameraCode;
    // Counts what changes the panels (answers, resets): a pause or a session start that finishes
    // after a newer change leaves the panels to it.
    quint64 _epoch = 0;
};
