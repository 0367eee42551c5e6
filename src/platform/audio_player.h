#pragma once

#include <QUrl>
#include <memory>

// Plays one packaged sound. Both calls return at once; a failure that shows at once throws,
// later ones (no audio device, an undecodable file) are the player's own business and never
// reach the caller.
class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;
    // Starts loading the sound; not waited for.
    virtual void setSource(const QUrl &source) = 0;
    // Starts the sound from its beginning, also while it is still playing.
    virtual void play() = 0;
};

// Makes players; registered in the registry so tests can hand out recording doubles.
class AudioPlayerFactory
{
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};
