/*
 * Puts a QMediaPlayer and its QAudioOutput behind AudioPlayer, and provides a factory that checks
 * once for the GStreamer elements in requiredElements. Later calls reuse that cached verdict: real
 * players when the elements are there, otherwise players whose methods do nothing. Playback errors
 * are reported to the log sink together with the current source URL.
 */
#include "multimedia_audio_player.h"

#include "platform/gstreamer_check.h"
#include "platform/log_sink.h"

#include <QAudioOutput>
#include <QMediaPlayer>

MultimediaAudioPlayer::MultimediaAudioPlayer()
    : _output(std::make_unique<QAudioOutput>())
    , _player(std::make_unique<QMediaPlayer>())
{
    _player->setAudioOutput(_output.get());
    // The connection's context object is the player itself, so the lambda and its raw player
    // pointer are dropped along with the player.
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
    // A sound that is still playing is rewound to its start, so each play() call begins it anew.
    if (_player->playbackState() == QMediaPlayer::PlayingState)
        _player->setPosition(0);
    _player->play();
}

namespace {
class SilentAudioPlayer : public AudioPlayer
{
public:
    void setSource(const QUrl &) override {}
    void play() override {}
};
} // namespace

const QStringList MultimediaAudioPlayerFactory::requiredElements{
    QStringLiteral("uridecodebin"), QStringLiteral("input-selector"), QStringLiteral("queue"),
    QStringLiteral("audioconvert"), QStringLiteral("audioresample"), QStringLiteral("volume"),
    QStringLiteral("autoaudiosink"), QStringLiteral("mpegaudioparse"), QStringLiteral("mpg123audiodec")};

std::unique_ptr<AudioPlayer> MultimediaAudioPlayerFactory::createPlayer()
{
    // The check runs on the first call only, and its result, usable or not, is cached in _usable.
    // A nullopt from missingGStreamerElements counts as usable.
    if (!_usable) {
        const std::optional<QStringList> missing = missingGStreamerElements(requiredElements);
        // Without GStreamer at all Qt finds no backend and its player stays silent on its own.
        _usable = !missing || missing->isEmpty();
        if (!*_usable)
            sinkLog(LogLevel::Error, QStringLiteral("MultimediaAudioPlayer"),
                    QStringLiteral("createPlayer(): Error: no sounds: GStreamer lacks ") + missing->join(QStringLiteral(", "))
                        + QStringLiteral(" (packages gstreamer1.0-plugins-base and gstreamer1.0-plugins-good); "
                                         "the station works without sound"));
    }
    if (!*_usable)
        return std::make_unique<SilentAudioPlayer>();
    return std::make_unique<MultimediaAudioPlayer>();
}
