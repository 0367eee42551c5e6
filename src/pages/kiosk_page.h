#pragma once

#include "modules/kiosk/kiosk_card_view.h"
#include "modules/kiosk/numeric_keypad_state.h"
#include "modules/scanner/scan_flow_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcoro/qcorotask.h>

class KioskModel;
class NavigationService;
class ThemeModel;

// The self-service door: guests scan their own code and get a large friendly card, green for a
// success and red for anything else, which closes by itself after a while. The scanning flow is
// the door's (ScanFlowState), unattended; no names, notes or buttons. Only the lock button and
// the PIN lead out: while the page is open with a PIN the kiosk is locked (KioskModel), so the
// router refuses every other screen, including the details a scan would open.
class KioskPageState : public ScanFlowState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KioskCardView view READ view NOTIFY viewChanged)
    // The keypad of the unlock sheet; it holds the PIN from the moment the sheet is asked for.
    Q_PROPERTY(NumericKeypadState *unlockKeypad READ unlockKeypad CONSTANT)
public:
    static constexpr std::chrono::milliseconds successReturn{5000};
    static constexpr std::chrono::milliseconds failureReturn{10000};

    explicit KioskPageState(QObject *parent = nullptr);

    const KioskCardView &view() const { return _view; }
    NumericKeypadState *unlockKeypad() const { return _unlockKeypad; }
    // Tests shorten the cards' return to the waiting card.
    void setReturnDelays(std::chrono::milliseconds success, std::chrono::milliseconds failure);
    // Whether the success card announces a check-in (logs the rule that decided).
    bool isCheckin() const;

    // The lock button: leaves at once without a PIN, else asks the view for the unlock sheet.
    Q_INVOKABLE void onUnlockButtonPressed();
    // The view closed the unlock sheet: the keypad stops watching and the field takes the keys.
    Q_INVOKABLE void unlockSheetClosed();

Q_SIGNALS:
    void viewChanged();
    // To the view: open the unlock sheet with unlockKeypad.
    void unlockRequested();
    // To the view: close the unlock sheet (the kiosk was left, or the keypad was left alone).
    void unlockSheetDone();

protected:
    void refreshView() override;
    // The success and failure cards return to the waiting card after their time, unless a newer
    // card or a reset came meanwhile; the show operations finish then.
    QCoro::Task<void> cardShown(ScannerOverlay::Kind kind, quint64 card) override;

private:
    void leave();

    ThemeModel &_theme;
    NavigationService &_navigation;
    KioskModel &_kiosk;
    NumericKeypadState *_unlockKeypad;

    std::chrono::milliseconds _successReturn = successReturn;
    std::chrono::milliseconds _failureReturn = failureReturn;
    KioskCardView _view;
};
