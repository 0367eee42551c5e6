#include "multimedia_audio_player.h"

#include "platform/log_sink.h"

#include <QAudioOutput>
#include <QMediaPlayer>

MultimediaAudioPlayer::MultimediaAudioPlayer()
    : _output(std::make_unique<QAudioOutput>())
    , _player(std::make_unique<QMediaPlayer>())
{
    _player->setAudioOutput(_output.get());
    QObject::connect(_player.get(), &QMediaPlayer::errorOccurred, _player.get(), [player = _player.get()](QMediaPlayer::Error, const QString &text) {
        sinkLog(LogLevel::Error, QStringLiteral("MultimediaAudioPlayer"),
                QStringLiteral("play(): Error: ") + player->source().toString() + QStringLiteral(": ") + text);
    });
}

MultimediaAudioPlayer::~MultimediaAudioPlayer()
{
    // The player refers to the output; let it go first.
    _player.reset();
}

void MultimediaAudioPlayer::setSource(const QUrl &source)
{
    _player->setSource(source);
}

void MultimediaAudioPlayer::play()
{
    if (_player->playbackState() == QMediaPlayer::PlayingState)
        _player->setPosition(0);
    _player->play();
}
