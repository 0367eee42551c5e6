#include "nfc_service.h"

#include "base/exceptions.h"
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
    // Text record payload: status byte (UTF-8, length of the language code), the code, the text.
    QByteArray payload;
    payload.append(char(language.size()));
    payload.append(language);
    payload.append(text.toUtf8());
    const bool shortRecord = payload.size() < 256;
    QByteArray record;
    // Message begin and end (the only record), short record when it fits, well-known type.
    record.append(char(0x80 | 0x40 | (shortRecord ? 0x10 : 0x00) | 0x01));
    record.append(char(1)); // type length
    if (shortRecord) {
        record.append(char(payload.size()));
    } else {
        const quint32 length = quint32(payload.size());
        record.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    }
    record.append('T');
    record.append(payload);
    return record;
}

QCoro::Task<bool> NfcService::isAvailable()
{
    co_return co_await _facility.isAvailable();
}

QCoro::Task<void> NfcService::writeToNfcTag(QString text)
{
    log(QStringLiteral("writeToNfcTag()"));
    if (!co_await isAvailable()) {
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
    if (!co_await isAvailable()) {
        log(QStringLiteral("onStartNFCSessionPressed(): nothing to do, nfc not supported on this device"));
        co_return;
    }
    log(QStringLiteral("stopNfcSession(): stop nfc session"));
    _facility.stopSession();
}
