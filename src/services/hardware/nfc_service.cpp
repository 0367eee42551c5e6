#include "nfc_service.h"

#include "base/exceptions.h"
#include "base/ndef.h"
#include "di/locator.h"
#include "platform/nfc_facility.h"

namespace {
const QByteArray language = QByteArrayLiteral("en");
const QString writeError = QStringLiteral("Error while writing to badge");
} // namespace

NfcService::NfcService()
    : Loggable(QStringLiteral("NfcService"))
    , _facility(getIt<NfcFacility>())
{
}

QString NfcService::cardText(const QString &visitorId)
{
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

QCoro::Task<void> NfcService::writeToNfcTag(QString text)
{
    log(QStringLiteral("writeToNfcTag()"));
    const bool available = co_await isAvailable();
    if (!available) {
        log(QStringLiteral("writeToNfcTag(): exiting, nfc not supported on this device"));
        co_return;
    }
    log(QStringLiteral("writeToNfcTag(): starting session"));
    const QByteArray message = textMessage(text);
    // Not a coroutine itself: a lambda's captures would not outlive the session's handler.
    _facility.startSession([this, message](NfcTag &tag) { return writeMessage(tag, message); });
}

QCoro::Task<void> NfcService::writeMessage(NfcTag &tag, QByteArray message)
{
    if (!tag.isNdefWritable()) {
        log(QStringLiteral("writeToNfcTag(): the card offers no writable NDEF area"));
        _facility.stopSession();
        co_return;
    }
    log(QStringLiteral("writeToNfcTag(): writing message"));
    try {
        co_await tag.writeNdef(message);
    } catch (const std::exception &e) {
        logError(QStringLiteral("writeToNfcTag(): Ex: ") + exceptionText(e));
        _facility.stopSession(writeError);
        co_return;
    }
    _facility.stopSession();
}

QCoro::Task<void> NfcService::stopNfcSession()
{
    log(QStringLiteral("stopNfcSession()"));
    const bool available = co_await isAvailable();
    if (!available) {
        log(QStringLiteral("onStartNFCSessionPressed(): nothing to do, nfc not supported on this device"));
        co_return;
    }
    log(QStringLiteral("stopNfcSession(): stop nfc session"));
    _facility.stopSession();
}
