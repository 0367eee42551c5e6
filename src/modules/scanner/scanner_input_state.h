#pragma once

#include "detection_stream.h"
#include "services/local/logging_service.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class KeyboardScannerSettingsService;
class KioskModel;
class LocalizationService;
class SnackbarService;

// What every scanning screen (the door, the kiosk, the card writer) does with its scanner field
// and its camera, before the screen decides what a code means: one rule for the texts a
// hand-held scanner types (ScannerText::clean), the refusal of codes longer than any code, the
// codes caught while the field did not have the keyboard (ScannerKeyRouter), and the camera's
// detections. ScannerField.qml is its view; a screen's state class derives from it (through
// ScanFlowState where the screen checks guests in) and says what a code does.
class ScannerInputState : public QObject, protected Loggable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The state class of a scanning screen stands behind it")
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(DetectionStream *detections READ detections CONSTANT)
    // A burst of keys followed by a short pause is a scan (scanners that send no Enter).
    Q_PROPERTY(bool submitWithoutEnter READ submitWithoutEnter NOTIFY submitWithoutEnterChanged)
    // An unattended screen's field keeps the keyboard through a submission, so the next code
    // never lands behind this one's; a staffed screen's field lets go until the result decides
    // where the focus goes, like a submitted form.
    Q_PROPERTY(bool keepsKeyboard READ keepsKeyboard CONSTANT)
    // A PIN keypad is open: the field neither takes the keyboard nor gets routed keys.
    Q_PROPERTY(bool keypadOpen READ keypadOpen NOTIFY keypadOpenChanged)
public:
    ~ScannerInputState() override;

    QString inputText() const { return _inputText; }
    void setInputText(const QString &text);
    DetectionStream *detections() const { return _detections; }
    bool submitWithoutEnter() const;
    bool keepsKeyboard() const { return _keepsKeyboard; }
    bool keypadOpen() const;

    // A code as it stands (already cleaned, or an empty field) goes to the screen's operation.
    virtual QCoro::Task<void> onScanSubmitted(QString text) = 0;
    // One camera frame's codes.
    virtual void onCameraDetection(const CameraDetection &detection) = 0;

    // Entry points for the view; each starts its operation and returns.
    Q_INVOKABLE void submit(const QString &text);
    // What the scanner field submits, typed there or routed there: the scanner text rule
    // applies, a code longer than any code is refused with a notice, and a text that the rule
    // empties is not submitted. An empty field is submitted as it is. The field shows what is
    // submitted.
    Q_INVOKABLE void submitScannerText(const QString &text);
    // A scan caught while the field did not have the keyboard: into the field and submitted,
    // unless the screen refuses routed codes just now (it says why).
    Q_INVOKABLE void onScanRouted(const QString &text);
    // A burst without Enter caught outside the field: into the field, not submitted (on the same
    // condition as a routed scan).
    Q_INVOKABLE void onBurstRouted(const QString &text);
    // A burst caught outside the field was too long to be a code.
    Q_INVOKABLE void onScanTooLong();
    // Asks the view to give the scanner field the keyboard; not while a PIN keypad is open (a
    // card's timer or a reset would move the PIN's digits into the field), but as it closes.
    Q_INVOKABLE void focusTextfield();

Q_SIGNALS:
    void inputTextChanged();
    // To the view: give the scanner field the keyboard focus.
    void focusRequested();
    void submitWithoutEnterChanged();
    void keypadOpenChanged();

protected:
    enum class Keyboard { ReleasedOnSubmit, Kept };
    ScannerInputState(QString tag, Keyboard keyboard, QObject *parent);

    // Whether a code caught outside the field may go into it now; if not, the screen shows the
    // notice that says why. Every code is welcome unless a screen says otherwise.
    virtual bool acceptsRoutedInput() { return true; }
    QString translate(const QString &key) const;

    SnackbarService &_snackbar;
    LocalizationService &_l10n;

private:
    void refuseTooLong();

    KeyboardScannerSettingsService &_keyboardScanner;
    KioskModel &_kiosk;
    DetectionStream *_detections;
    bool _keepsKeyboard;
    QString _inputText;
};
