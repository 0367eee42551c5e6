/*
 * Plays the success or error sound for a scan result through two audio players made by the
 * AudioPlayerFactory, and logs a vibration that this device cannot perform. The constructor sets
 * each player's source. Every play call catches exceptions and logs them, so the caller never sees
 * a failure. playError adds a second vibration 600 ms later, on a timer tied to _timers.
 */
#include "feedback_service.h"

#include "di/locator.h"
#include "platform/audio_player.h"
#include "base/exceptions.h"

#include <QTimer>

FeedbackService::FeedbackService()
    : Loggable(QStringLiteral("FeedbackService"))
    , _timers(std::make_unique<QObject>())
{
    AudioPlayerFactory &players = getIt<AudioPlayerFactory>();
    _successPlayer = players.createPlayer();
    _errorPlayer = players.createPlayer();
    log(QStringLiteral("FeedbackService()"));
    // Both sources are set in one try, so a throw from the success source skips the error source
    // while the constructor still completes.
    try {
        _successPlayer->setSource(QUrl(successSound));
        _errorPlayer->setSource(QUrl(errorSound));
    } catch (const std::exception &e) {
        logError(QStringLiteral("FeedbackService(): Error while loading sound assets: ") + exceptionText(e));
    }
}

FeedbackService::~FeedbackService() = default;

void FeedbackService::vibrate()
{
    log(QStringLiteral("vibrate(): no vibration on this device"));
}

void FeedbackService::playSuccess()
{
    log(QStringLiteral("playSuccess()"));
    try {
        _successPlayer->play();
        vibrate();
    } catch (const std::exception &e) {
        logError(QStringLiteral("playSuccess(): Error while playing sound: ") + exceptionText(e));
    }
}

void FeedbackService::playError()
{
    log(QStringLiteral("playError()"));
    try {
        _errorPlayer->play();
        vibrate();
        // With _timers as the context object, destroying the service drops the pending call, so
        // the captured this is never used after destruction.
        QTimer::singleShot(600, _timers.get(), [this] { vibrate(); });
    } catch (const std::exception &e) {
        logError(QStringLiteral("playError(): Error while playing sound: ") + exceptionText(e));
    }
}
