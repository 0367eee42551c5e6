#include "nfc_writer_page.h"

#include "base/exceptions.h"
#include "base/owned_pause.h"
#include "di/locator.h"
#include "services/hardware/nfc_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/guest_lookup.h"
#include "states/theme_model.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

NfcWriterPageState::NfcWriterPageState(QObject *parent)
    : ScannerInputState(QStringLiteral("NfcWriterPage"), Keyboard::Kept, parent)
    , _lookup(getIt<GuestLookup>())
    , _nfc(getIt<NfcService>())
    , _navigation(getIt<NavigationService>())
    , _theme(getIt<ThemeModel>())
{
    log(QStringLiteral("initState()"));
    connect(&_theme, &ThemeModel::configChanged, this, &NfcWriterPageState::refreshView);
    refreshView();
    startDetached(QStringLiteral("initState"), showDefaultAfterPause(_epoch));
}

NfcWriterPageState::~NfcWriterPageState()
{
    log(QStringLiteral("dispose()"));
    // The screen is gone, and with it the guest the open session would write.
    if (_writing)
        startDetached(QStringLiteral("stopNfcSession"), _nfc.stopNfcSession());
}

void NfcWriterPageState::setOverlay(ScannerOverlay::Kind overlay)
{
    if (_overlay == overlay)
        return;
    _overlay = overlay;
    Q_EMIT overlayChanged();
}

void NfcWriterPageState::setCameraShown(bool shown)
{
    if (_cameraShown == shown)
        return;
    _cameraShown = shown;
    Q_EMIT cameraShownChanged();
}

void NfcWriterPageState::setWriting(bool writing)
{
    if (_writing == writing)
        return;
    _writing = writing;
    Q_EMIT writingChanged();
    refreshView();
}

void NfcWriterPageState::setErrorText(const QString &text)
{
    if (_errorText == text)
        return;
    _errorText = text;
    Q_EMIT errorTextChanged();
}

void NfcWriterPageState::refreshView()
{
    NfcWriterView view = NfcWriterView::build(_guest, _writing, _theme.config());
    if (view == _view)
        return;
    _view = std::move(view);
    Q_EMIT viewChanged();
}

void NfcWriterPageState::write()
{
    startDetached(QStringLiteral("onWritePressed"), onWritePressed());
}

void NfcWriterPageState::requestReset()
{
    startDetached(QStringLiteral("reset"), reset());
}

void NfcWriterPageState::onBackPressed()
{
    log(QStringLiteral("onBackPressed()"));
    _navigation.navigateToNamedRouteAndRemoveAllPreviousRoutes(QStringLiteral("/"));
}

QCoro::Task<void> NfcWriterPageState::showDefaultAfterPause(quint64 epoch)
{
    const bool elapsed = co_await pauseFor(this, pause);
    if (!elapsed)
        co_return;
    // Once shown the camera stays: a reset only takes the panels down.
    setCameraShown(true);
    if (epoch == _epoch)
        setOverlay(ScannerOverlay::Kind::Default);
}

void NfcWriterPageState::onCameraDetection(const CameraDetection &detection)
{
    const QString value = detection.firstValue();
    // The camera reports a code in view several times a second. Each report as a new capture
    // would ask the server again and again and, with every answer, take back the write button
    // staff just pressed; so a code counts once until it changes or the panel is reset.
    if (value == _lastCameraCode && !value.isEmpty())
        return;
    _lastCameraCode = value;
    startDetached(QStringLiteral("onQRCodeDetected"), onQRCodeDetected(value));
}

QCoro::Task<void> NfcWriterPageState::onScanSubmitted(QString text)
{
    log(QStringLiteral("onScanSubmitted(): ") + text);
    setInputText(QString());
    Q_EMIT focusRequested();
    // A stray Enter on the empty field is no scan.
    if (text.isEmpty())
        co_return;
    co_await onQRCodeDetected(std::move(text));
}

QCoro::Task<void> NfcWriterPageState::onQRCodeDetected(QString text)
{
    QPointer<NfcWriterPageState> self(this);
    log(QStringLiteral("onQRCodeDetected(): ") + text);
    GuestLookup &lookup = _lookup;
    std::optional<GuestInfo> found;
    try {
        GuestInfo guest = co_await lookup.getGuestInfoFromQrData(text);
        found = std::move(guest);
    } catch (const std::exception &e) {
        if (self) {
            logError(QStringLiteral("onQRCodeDetected(): Error: no guest for this code"));
            logError(QStringLiteral("onQRCodeDetected(): Ex: ") + exceptionText(e));
        }
    }
    if (!self)
        co_return;
    // A card needs the guest's identity; a record without one could only write a card that
    // identifies nobody.
    if (found && found->visitorId.value_or(QString()).isEmpty()) {
        logError(QStringLiteral("onQRCodeDetected(): Error: the guest record has no visitor id"));
        found.reset();
    }
    const quint64 epoch = ++_epoch;
    co_await endSession();
    if (!self || epoch != _epoch)
        co_return;
    if (found) {
        _guest = std::move(found);
        refreshView();
        setErrorText(QString());
        setOverlay(ScannerOverlay::Kind::Success);
    } else {
        setErrorText(notFoundText);
        setOverlay(ScannerOverlay::Kind::Failure);
    }
}

QCoro::Task<void> NfcWriterPageState::endSession()
{
    if (!_writing)
        co_return;
    setWriting(false);
    co_await _nfc.stopNfcSession();
}

QCoro::Task<void> NfcWriterPageState::onWritePressed()
{
    QPointer<NfcWriterPageState> self(this);
    NfcService &nfc = _nfc;
    Q_EMIT focusRequested();
    if (_writing) {
        co_await nfc.stopNfcSession();
        if (!self)
            co_return;
        setWriting(false);
        co_await reset();
        co_return;
    }
    if (!_guest) {
        log(QStringLiteral("writeToNFC(): no guest to write"));
        co_return;
    }
    const QString visitorId = _guest->visitorId.value_or(QString());
    log(QStringLiteral("writeToNFC(): guestId: ") + visitorId);
    const quint64 epoch = _epoch;
    const QString cardText = NfcService::cardText(visitorId);
    co_await nfc.writeToNfcTag(cardText);
    if (!self || epoch != _epoch) {
        // The guest left the panel (or the screen closed) while the session started.
        co_await nfc.stopNfcSession();
        co_return;
    }
    setWriting(true);
}

QCoro::Task<void> NfcWriterPageState::reset()
{
    QPointer<NfcWriterPageState> self(this);
    log(QStringLiteral("reset()"));
    const quint64 epoch = ++_epoch;
    _lastCameraCode.clear();
    setOverlay(ScannerOverlay::Kind::None);
    setErrorText(QString());
    Q_EMIT focusRequested();
    co_await endSession();
    if (!self)
        co_return;
    co_await showDefaultAfterPause(epoch);
}
