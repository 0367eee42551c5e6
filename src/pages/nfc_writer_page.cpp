/*
 * Drives the screen that writes a scanned guest's identity to an NFC card. A code arrives from the
 * camera or the hand-held scanner and is looked up through GuestLookup; the answer sets the guest,
 * the overlay and the error text. The write button then opens an NFC session, whose end arrives
 * later through the service's sessionFinished signal. Two counters keep the asynchronous steps
 * apart: _epoch rises with each capture answer and each reset, so late pauses and session starts
 * leave the panels alone, and _session holds the only session id this screen accepts. A change to
 * the guest, the writing flag or the theme rebuilds the view model, which is re-emitted only when
 * it differs.
 */
#include "nfc_writer_page.h"

#include "base/bounded_text.h"
#include "base/exceptions.h"
#include "base/owned_pause.h"
#include "di/locator.h"
#include "services/hardware/nfc_service.h"
#include "services/local/navigation_service.h"
#include "services/quorvel/guest_lookup.h"
#include "states/theme_model.h"

#include <QPointer>
#include <utility>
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
    connect(&_nfc, &NfcService::sessionFinished, this, &NfcWriterPageState::onSessionFinished);
    refreshView();
    // The camera and the waiting panel appear only after the pause, and the panel only if no
    // capture or reset has raised _epoch meanwhile.
    startDetached(QStringLiteral("initState"), showDefaultAfterPause(_epoch));
}

NfcWriterPageState::~NfcWriterPageState()
{
    log(QStringLiteral("dispose()"));
    // The screen is gone, and with it the guest the open session would write.
    if (_writing && _session != 0)
        startDetached(QStringLiteral("stopNfcSession"), _nfc.stopNfcSession(_session));
}

QString NfcWriterPageState::outcomeTextFor(const NfcWriteOutcome &outcome, const QString &guestName)
{
    using Kind = NfcWriteOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Written:
        // An empty name, as used for the log line in onSessionFinished, gives the line without a
        // name.
        return guestName.isEmpty() ? QStringLiteral("Karte geschrieben") : QStringLiteral("Karte für %1 geschrieben").arg(guestName);
    case Kind::Refused:
        switch (outcome.problem) {
        case NfcCardProblem::Locked:
            return QStringLiteral("Karte abgelehnt: gesperrt");
        case NfcCardProblem::PasswordProtected:
            return QStringLiteral("Karte abgelehnt: mit Passwort geschützt");
        case NfcCardProblem::TooSmall:
            return QStringLiteral("Karte abgelehnt: zu wenig Speicher");
        default:
            // Any other problem value falls back to the generic refusal line.
            return QStringLiteral("Karte abgelehnt: keine beschreibbare NFC-Karte");
        }
    case Kind::Lost:
        return QStringLiteral("Karte zu früh entfernt: bitte erneut beschreiben");
    case Kind::ReaderGone:
        return QStringLiteral("Kartenleser nicht erreichbar");
    }
    // Reached only when kind holds none of the four listed values; the text is then empty.
    return {};
}

void NfcWriterPageState::setOutcome(Outcome outcome, const QString &text)
{
    // An equal outcome and text emit nothing, so the repeated setOutcome(None, "") calls in reset,
    // capture and write do not disturb the view.
    if (_outcome == outcome && _outcomeText == text)
        return;
    _outcome = outcome;
    _outcomeText = text;
    Q_EMIT outcomeChanged();
}

void NfcWriterPageState::onSessionFinished(NfcService::SessionId session, const NfcWriteOutcome &outcome)
{
    // Ignores notices for sessions this screen did not open, for a session it already stopped (its
    // _session is then 0), and any notice while not writing. An id of 0 never counts, because it
    // marks "none".
    if (session == 0 || session != _session || !_writing)
        return;
    // Cleared first, so nothing later tries to stop a session that has already ended.
    _session = 0;
    // Starts as Written, so a kind outside the listed cases also shows as a written card.
    Outcome shown = Outcome::Written;
    switch (outcome.kind) {
    case NfcWriteOutcome::Kind::Written:
        shown = Outcome::Written;
        break;
    case NfcWriteOutcome::Kind::Refused:
        shown = Outcome::Refused;
        break;
    case NfcWriteOutcome::Kind::Lost:
        shown = Outcome::Lost;
        break;
    case NfcWriteOutcome::Kind::ReaderGone:
        shown = Outcome::ReaderGone;
        break;
    }
    // Bounded like every server text before it reaches the screen.
    const QString name = _guest ? screenText(_guest->displayName().simplified(), 80) : QString();
    // Logged without the guest's name, so the log never carries it.
    log(QStringLiteral("writeToNFC(): session ended: ") + outcomeTextFor(outcome, QString()));
    // The screen line names the guest, with whitespace simplified and the name limited to 80
    // characters.
    setOutcome(shown, outcomeTextFor(outcome, name));
    // setWriting(false) also rebuilds the view, since the writing flag is one of the view's
    // inputs.
    setWriting(false);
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
    // The view depends only on the guest, the writing flag and the theme config. Comparing it with
    // the old view avoids a viewChanged for a change that alters nothing shown.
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
    // Given this page. A false result means the wait did not run to its end, and then no member is
    // touched.
    const bool elapsed = co_await pauseFor(this, pause);
    if (!elapsed)
        co_return;
    // Once shown the camera stays: a reset only takes the panels down.
    setCameraShown(true);
    // The epoch was taken when the pause began. If a capture or reset has raised _epoch since, the
    // overlay stays as that newer step left it. For example, a reset starts the pause with epoch 3
    // and a capture answer raises it to 4 during the pause, so Success stays.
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
    // An empty value passes the check above and replaces the remembered code. As a result, the
    // same code seen again after an empty frame counts anew.
    _lastCameraCode = value;
    startDetached(QStringLiteral("onQRCodeDetected"), onQRCodeDetected(value));
}

QCoro::Task<void> NfcWriterPageState::onScanSubmitted(QString text)
{
    log(QStringLiteral("onScanSubmitted(): ") + logValue(text));
    // Emptied before the lookup, so the keys of the next scan land in an empty field.
    setInputText(QString());
    Q_EMIT focusRequested();
    // A stray Enter on the empty field is no scan.
    if (text.isEmpty())
        co_return;
    // Awaited, so callers that await onScanSubmitted see the lookup's result.
    co_await onQRCodeDetected(std::move(text));
}

QCoro::Task<void> NfcWriterPageState::onQRCodeDetected(QString text)
{
    QPointer<NfcWriterPageState> self(this);
    log(QStringLiteral("onQRCodeDetected(): ") + logValue(text));
    // Copied into a local so the await below does not reach the service through this page, which
    // may be gone when the coroutine resumes.
    GuestLookup &lookup = _lookup;
    std::optional<GuestInfo> found;
    try {
        GuestInfo guest = co_await lookup.getGuestInfoFromQrData(text);
        found = std::move(guest);
    } catch (const std::exception &e) {
        // Logs only if the page still exists, because logError is a member.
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
        // A record with a missing or empty visitorId is treated as no guest and leads to the
        // failure panel.
        found.reset();
    }
    // Raised before ending the session, so an older pause or session start that resumes later sees
    // a newer epoch and backs off. The check below drops this answer if another capture or reset
    // arrived during endSession.
    const quint64 epoch = ++_epoch;
    co_await endSession();
    if (!self || epoch != _epoch)
        co_return;
    // The last card result is cleared whether or not a guest was found.
    setOutcome(Outcome::None, QString());
    if (found) {
        // Only the found branch replaces _guest. On failure the previous guest stays, and only the
        // error text and the overlay change.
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
    // Cleared before the await, so a sessionFinished arriving meanwhile no longer matches and is
    // ignored.
    const NfcService::SessionId session = std::exchange(_session, 0);
    setWriting(false);
    if (session != 0)
        co_await _nfc.stopNfcSession(session);
}

QCoro::Task<void> NfcWriterPageState::onWritePressed()
{
    QPointer<NfcWriterPageState> self(this);
    NfcService &nfc = _nfc;
    Q_EMIT focusRequested();
    // A press while writing ends the session instead: it stops the session, clears the writing
    // flag, then runs the full reset with its pause.
    if (_writing) {
        const NfcService::SessionId open = std::exchange(_session, 0);
        if (open != 0)
            co_await nfc.stopNfcSession(open);
        if (!self)
            co_return;
        // Runs only after the self check, because it emits signals and rebuilds the view.
        setWriting(false);
        co_await reset();
        co_return;
    }
    if (!_guest) {
        log(QStringLiteral("writeToNFC(): no guest to write"));
        co_return;
    }
    // Only onQRCodeDetected sets _guest, and it rejects records with an empty visitorId, so this
    // id is not empty.
    const QString visitorId = _guest->visitorId.value_or(QString());
    log(QStringLiteral("writeToNFC(): guestId: ") + logValue(visitorId));
    // Read without raising it, so only a newer capture or reset makes this start obsolete.
    const quint64 epoch = _epoch;
    setOutcome(Outcome::None, QString());
    const QString cardText = NfcService::cardText(visitorId);
    const NfcService::SessionId session = co_await nfc.writeToNfcTag(cardText);
    // Three cases drop the new session: the page is gone, a capture or reset raised the epoch, or
    // another press opened a session during the await. The new session is then stopped, so it
    // writes no card.
    if (!self || epoch != _epoch || _writing) {
        // The guest left the panel (or the screen closed, or another press opened a session)
        // while this one started.
        if (session != 0)
            co_await nfc.stopNfcSession(session);
        co_return;
    }
    // Stored before setWriting, so onSessionFinished finds both the id and the writing flag set.
    _session = session;
    setWriting(true);
}

QCoro::Task<void> NfcWriterPageState::reset()
{
    QPointer<NfcWriterPageState> self(this);
    log(QStringLiteral("reset()"));
    // Raised first, so pauses and session starts already under way leave the panels alone; the
    // pause started below carries this new value.
    const quint64 epoch = ++_epoch;
    // Forgetting the code lets the camera's next report of that same code count again.
    _lastCameraCode.clear();
    setOverlay(ScannerOverlay::Kind::None);
    setErrorText(QString());
    setOutcome(Outcome::None, QString());
    Q_EMIT focusRequested();
    co_await endSession();
    if (!self)
        co_return;
    // Awaited, so reset completes only after the pause, and callers that await it see the waiting
    // panel unless something newer took over.
    co_await showDefaultAfterPause(epoch);
}
