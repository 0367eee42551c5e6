#pragma once

#include "platform/audio_player.h"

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

class MultimediaAudioPlayerFactory : public AudioPlayerFactory
{
public:
    std::unique_ptr<AudioPlayer> createPlayer() override { return std::make_unique<MultimediaAudioPlayer>(); }
};
