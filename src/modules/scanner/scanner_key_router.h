#pragma once

#include "modules/scanner/scan_burst_detector.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

class QKeyEvent;

// Keeps a hand-held scanner's codes on a scanning page wherever the keyboard focus is. While
// active it watches the keys of the field's window (an event filter): with the focus in the
// scanner field the keys go there as ever and are only watched (for the pause after a burst
// without Enter); with the focus anywhere else, printable keys are held back until their rhythm
// tells (ScanBurstDetector): a scan is announced by `scanned` and no key of it reaches the focused
// control, Enter included; a person's keys are replayed to the window as copies, in order, and
// reach the focused control as if never held. Keys in a popup (sheets, dialogues, keypads) are
// never touched.
class ScannerKeyRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The scanner field's text input; its window is the one watched.
    Q_PROPERTY(QQuickItem *field READ field WRITE setField NOTIFY fieldChanged)
    // The page is shown and in front: only then is the filter installed.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool submitWithoutEnter READ submitWithoutEnter WRITE setSubmitWithoutEnter NOTIFY submitWithoutEnterChanged)
    // The most the scanner field needs to hold: one more than a scan may be before the rule.
    Q_PROPERTY(int fieldLimit READ fieldLimit CONSTANT)
public:
    explicit ScannerKeyRouter(QObject *parent = nullptr);
    ~ScannerKeyRouter() override;

    QQuickItem *field() const;
    void setField(QQuickItem *field);
    bool active() const { return _active; }
    void setActive(bool active);
    bool submitWithoutEnter() const { return _detector.submitWithoutEnter(); }
    void setSubmitWithoutEnter(bool on);
    static int fieldLimit() { return int(ScannerText::maxRawLength) + 1; }

    // The window the filter sits on; null while inactive.
    QQuickWindow *watchedWindow() const { return _watched; }

Q_SIGNALS:
    void fieldChanged();
    void activeChanged();
    void submitWithoutEnterChanged();
    // A scan caught outside the scanner field, as the scanner typed it.
    void scanned(const QString &text);
    // A burst caught outside the field that ended without Enter: it belongs in the field, not
    // submitted (scanners that send no Enter, while their option is off).
    void burstWithoutEnter(const QString &text);
    // A burst typed into the field ended with the pause: submit the field as Enter would.
    void fieldBurstEnded();
    // A burst caught outside the field was longer than any code; nothing of it is kept.
    void scanTooLong();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateFilter();
    bool keyPress(QKeyEvent *event);
    bool keyRelease(QKeyEvent *event);
    // Acts on an outcome; false when this router is gone afterwards (a signal's receiver
    // closed the page).
    bool apply(const ScanBurstDetector::Outcome &outcome);
    void replayHeld();
    void dropHeld();
    void hold(QKeyEvent *event);
    void restartSilence();
    void armSilence(qint64 afterMs);
    void onSilence();
    bool focusInField() const;
    // The focus is in a popup, or a modal popup is open (whether or not it took the focus).
    bool popupInFront() const;
    qint64 timeOf(const QKeyEvent *event) const;

    QPointer<QQuickItem> _field;
    QPointer<QQuickWindow> _watched;
    bool _active = false;
    ScanBurstDetector _detector;
    // Copies of the held keys (presses and releases) while the run may still be a person's.
    std::vector<std::unique_ptr<QKeyEvent>> _held;
    // Keys whose press was kept from the controls and whose release is still to come.
    QSet<int> _awaitingRelease;
    bool _replaying = false;
    QTimer _silence;
    QElapsedTimer _sinceLastKey;
    // When the silence check is due, counted like _sinceLastKey, and how often in a row it came
    // late and was put off.
    qint64 _silenceDueMs = 0;
    int _lateChecks = 0;
    // For key events that carry no time of their own.
    QElapsedTimer _clock;
};
