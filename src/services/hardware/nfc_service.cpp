/*
 * Writes an NDEF text message to a card through the NfcFacility. writeToNfcTag starts a facility
 * session whose handler, writeMessage, runs for a card. finish turns each card result, or a
 * session the facility ended itself, into sessionFinished. _session tracks the latest open
 * session; finish and stopNfcSession clear it only when the ids match, so an older session that
 * ends does not erase a newer one. Session id 0 means none: writeToNfcTag returns it when NFC is
 * unavailable, and finish ignores it.
 */
#include "nfc_service.h"

#include "base/exceptions.h"
#include "base/ndef.h"
#include "di/locator.h"

#include <memory>

namespace {
const QByteArray language = QByteArrayLiteral("en");
const QString writeError = QStringLiteral("Error while writing to badge");
} // namespace

NfcService::NfcService()
    : Loggable(QStringLiteral("NfcService"))
    , _facility(getIt<NfcFacility>())
{
    // A session the facility ends by itself is reported as ReaderGone.
    connect(&_facility, &NfcFacility::sessionEnded, this, [this](SessionId session) {
        log(QStringLiteral("writeToNfcTag(): the NFC facility ended the session"));
        finish(session, {NfcWriteOutcome::Kind::ReaderGone});
    });
}

QString NfcService::cardText(const QString &visitorId)
{
    // For example, visitor id "A17" gives "quorvel;A17;0;0".
    return QStringLiteral("quorvel;") + visitorId + QStringLiteral(";0;0");
}

QByteArray NfcService::textMessage(const QString &text)
{
    return ndefTextMessage(text, language);
}

QCoro::Task<bool> NfcService::isAvailable()
{
    co_return co_await _facility.isAvailable();
}

QCoro::Task<NfcService::SessionId> NfcService::writeToNfcTag(QString text)
{
    log(QStringLiteral("writeToNfcTag()"));
    const bool available = co_await isAvailable();
    if (!available) {
        log(QStringLiteral("writeToNfcTag(): exiting, nfc not supported on this device"));
        co_return SessionId(0);
    }
    log(QStringLiteral("writeToNfcTag(): starting session"));
    const QByteArray message = textMessage(text);
    // The handler learns its session's id once the facility named it; no card comes before that.
    auto id = std::make_shared<SessionId>(0);
    // Not a coroutine itself: a lambda's captures would not outlive the session's handler.
    _session = _facility.startSession([this, message, id](NfcTag &tag) { return writeMessage(tag, message, *id); });
    *id = _session;
    co_return _session;
}

QCoro::Task<void> NfcService::writeMessage(NfcTag &tag, QByteArray message, SessionId session)
{
    if (!tag.isNdefWritable()) {
        log(QStringLiteral("writeToNfcTag(): the card offers no writable NDEF area"));
        // A refused card also ends the session, instead of leaving it open for another card.
        _facility.stopSession(session);
        finish(session, {NfcWriteOutcome::Kind::Refused, tag.problem()});
        co_return;
    }
    log(QStringLiteral("writeToNfcTag(): writing message"));
    // Default-constructed as Written with no problem, and stays so when writeNdef returns without
    // throwing.
    NfcWriteOutcome outcome;
    try {
        co_await tag.writeNdef(message);
    } catch (const NfcCardError &e) {
        logError(QStringLiteral("writeToNfcTag(): Ex: ") + exceptionText(e));
        // A card problem of Lost maps to the Lost kind; any other card problem becomes Refused,
        // keeping the problem.
        outcome = e.problem() == NfcCardProblem::Lost ? NfcWriteOutcome{NfcWriteOutcome::Kind::Lost, e.problem()}
                                                      : NfcWriteOutcome{NfcWriteOutcome::Kind::Refused, e.problem()};
    } catch (const std::exception &e) {
        logError(QStringLiteral("writeToNfcTag(): Ex: ") + exceptionText(e));
        // Any other exception counts as a lost card.
        outcome = {NfcWriteOutcome::Kind::Lost, NfcCardProblem::Lost};
    }
    // No message on success and writeError otherwise is passed to stopSession.
    _facility.stopSession(session, outcome.kind == NfcWriteOutcome::Kind::Written ? QString() : writeError);
    finish(session, outcome);
}

void NfcService::finish(SessionId session, NfcWriteOutcome outcome)
{
    // Id 0 never names a real session, so a callback carrying it emits nothing.
    if (session == 0)
        return;
    // Cleared only if this is the latest session, so a newer open session stays tracked.
    if (session == _session)
        _session = 0;
    Q_EMIT sessionFinished(session, outcome);
}

QCoro::Task<void> NfcService::stopNfcSession(SessionId session)
{
    log(QStringLiteral("stopNfcSession()"));
    // Named before the wait: a session started meanwhile is not the one asked to stop.
    const SessionId which = session != 0 ? session : _session;
    const bool available = co_await isAvailable();
    if (!available) {
        log(QStringLiteral("onStartNFCSessionPressed(): nothing to do, nfc not supported on this device"));
        co_return;
    }
    log(QStringLiteral("stopNfcSession(): stop nfc session"));
    // Stopping emits no sessionFinished; _session is reset only when the stopped one is the
    // latest.
    if (which == _session)
        _session = 0;
    _facility.stopSession(which);
}
