#pragma once

#include "entities/settings/check_in_settings_enums.h"
#include "modules/scanner/scan_flow_state.h"
#include "modules/scanner/scan_result_view.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class NavigationService;
class ThemeModel;

// The door screen: the hand-held scanner types a code into the input field and presses Enter;
// the code goes through the scanning flow (ScanFlowState), a sound plays and one of the result
// overlays slides up. What is the door's own: the panels' view record, the success fill that is
// green for two seconds, the print button and the links to the guest's details and the settings.
class CheckInPageState : public ScanFlowState
{
    Q_OBJECT
    QML_ELEMENT
    // What the overlays show of the current result, decided in C++.
    Q_PROPERTY(ScanResultView view READ view NOTIFY viewChanged)
public:
    static constexpr int successGreenMs = 2000;

    explicit CheckInPageState(QObject *parent = nullptr);

    const ScanResultView &view() const { return _view; }
    QColor successOverlayBackgroundColor() const;

    QCoro::Task<void> printNameBadge();
    Q_INVOKABLE void print();
    Q_INVOKABLE void navigateToGuestDetails();
    Q_INVOKABLE void navigateToSettings();

    QString getGuestName() const { return _view.guestName; }
    QString getGuestSubtitle() const { return _view.subtitle; }
    QList<Ticket> getTickets() const;
    QString getSuccessActionName() const;
    QString getCheckinModeName(CheckinMode mode) const;
    // The mode whose success text the badge shows (before translation); none when nothing is shown.
    std::optional<CheckinMode> successMode() const;

Q_SIGNALS:
    void viewChanged();

protected:
    void refreshView() override;
    // A success is green for two seconds, then takes the neutral fill.
    QCoro::Task<void> cardShown(ScannerOverlay::Kind kind, quint64 card) override;

private:
    ThemeModel &_theme;
    NavigationService &_navigation;

    // The success card that is green now; none once its time is over.
    std::optional<quint64> _greenCard;
    ScanResultView _view;
};
