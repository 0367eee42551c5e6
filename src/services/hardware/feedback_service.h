#pragma once

#include "services/local/logging_service.h"

#include <QObject>
#include <memory>

class AudioPlayer;

// The success and error sounds heard for every scan result, and the vibration that goes with
// them (this desktop has none). Sound failures are logged and swallowed: they never change the
// outcome of a scan.
class FeedbackService : private Loggable
{
public:
    static inline const QString successSound = QStringLiteral("qrc:/assets/SFX/message-incoming-132126.mp3");
    static inline const QString errorSound = QStringLiteral("qrc:/assets/SFX/error-when-entering-the-game-menu-132111.mp3");

    FeedbackService();
    ~FeedbackService();

    // Both return at once; the sound plays on.
    void playSuccess();
    void playError();

private:
    void vibrate();

    std::unique_ptr<AudioPlayer> _successPlayer;
    std::unique_ptr<AudioPlayer> _errorPlayer;
    // Owns the pending second vibration of playError, so it ends with the service.
    std::unique_ptr<QObject> _timers;
};
