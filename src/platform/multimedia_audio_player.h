#pragma once

#include "platform/audio_player.h"

#include <QStringList>
#include <optional>

class QMediaPlayer;
class QAudioOutput;

// QtMultimedia behind AudioPlayer. Without an audio device GStreamer logs and finishes the
// playback silently; the error is reported to the log and nothing else happens.
class MultimediaAudioPlayer : public AudioPlayer
{
public:
    MultimediaAudioPlayer();
    ~MultimediaAudioPlayer() override;

    void setSource(const QUrl &source) override;
    void play() override;

private:
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};

// Makes QtMultimedia players when the GStreamer elements they are built from are present, and
// silent players otherwise (one error line says what is missing); the station works without sound.
class MultimediaAudioPlayerFactory : public AudioPlayerFactory
{
public:
    // The elements Qt's GStreamer player and audio output are built from, and the MP3 decoder
    // our sounds need.
    static const QStringList requiredElements;

    std::unique_ptr<AudioPlayer> createPlayer() override;

private:
    std::optional<bool> _usable;
};
