#pragma once

#include "di/locator.h"
#include "platform/audio_player.h"

#include <QStringList>
#include <memory>

// Audio players that play nothing and write down what they were asked to do
// ("source <url>", "play <url>"), all into one shared list in call order. failOnPlay /
// failOnSource make the next calls throw at once, as a broken audio facility would.
class RecordingAudioPlayerFactory : public AudioPlayerFactory
{
public:
    struct Journal
    {
        QStringList events;
        bool failOnPlay = false;
        bool failOnSource = false;
    };

    std::unique_ptr<AudioPlayer> createPlayer() override { return std::make_unique<Player>(journal); }

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

private:
    class Player : public AudioPlayer
    {
    public:
        explicit Player(std::shared_ptr<Journal> journal)
            : _journal(std::move(journal))
        {
        }
        void setSource(const QUrl &source) override
        {
            if (_journal->failOnSource)
                throw std::runtime_error("no audio facility");
            _source = source;
            _journal->events.append(QStringLiteral("source ") + source.toString());
        }
        void play() override
        {
            if (_journal->failOnPlay)
                throw std::runtime_error("audio device busy");
            _journal->events.append(QStringLiteral("play ") + _source.toString());
        }

    private:
        std::shared_ptr<Journal> _journal;
        QUrl _source;
    };
};

// "success" and "error", one per sound the registry's recording factory was asked to play.
inline QStringList playedSounds()
{
    auto &factory = static_cast<RecordingAudioPlayerFactory &>(getIt<AudioPlayerFactory>());
    QStringList played;
    for (const QString &event : factory.journal->events)
        if (event.startsWith(QStringLiteral("play ")))
            played.append(event.contains(QStringLiteral("error")) ? QStringLiteral("error") : QStringLiteral("success"));
    return played;
}
