/*
 * Tests FeedbackService. It checks that the bundled sound files exist and start like MP3 data,
 * that each sound gets its own player whose source is set once when the service is built and which
 * plays on every call, and that player failures are logged instead of thrown. It also checks that
 * the real multimedia player copes with a machine without audio. The player factory registered by
 * setupLocator records source and play calls in a shared journal, which the tests read back.
 */
#include "di/locator.h"
#include "platform/multimedia_audio_player.h"
#include "recording_audio_player.h"
#include "services/hardware/feedback_service.h"
#include "test_environment.h"

#include <QFile>
#include <QTest>

class TestFeedbackService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void soundsArePackaged()
    {
        for (const QString &url : {FeedbackService::successSound, FeedbackService::errorSound}) {
            // The qrc: URL is rewritten as a ":"-prefixed resource path, which QFile can open.
            QFile file(QUrl(url).toString().replace(QStringLiteral("qrc:"), QStringLiteral(":")));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(url));
            const QByteArray head = file.read(3);
            // MP3: an ID3 tag or a frame sync.
            QVERIFY(head == "ID3" || (uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0));
        }
        // The exact file names are pinned, not only the file contents.
        QVERIFY(FeedbackService::successSound.endsWith(u"SFX/message-incoming-132126.mp3"));
        QVERIFY(FeedbackService::errorSound.endsWith(u"SFX/error-when-entering-the-game-menu-132111.mp3"));
    }

    void eachPlayerPlaysItsOwnSound()
    {
        TestEnvironment env;
        env.setupLocator();
        // The cast relies on setupLocator having registered the recording factory; the journal
        // copied here is the one later calls are recorded in.
        auto journal = static_cast<RecordingAudioPlayerFactory &>(getIt<AudioPlayerFactory>()).journal;
        FeedbackService &feedback = getIt<FeedbackService>();
        feedback.playSuccess();
        feedback.playError();
        feedback.playSuccess();
        // Both sources are set first, once each, while the service is built; the plays then follow
        // in call order, so three plays produce only two source lines.
        QCOMPARE(journal->events, (QStringList{QStringLiteral("source ") + FeedbackService::successSound,
                                               QStringLiteral("source ") + FeedbackService::errorSound,
                                               QStringLiteral("play ") + FeedbackService::successSound,
                                               QStringLiteral("play ") + FeedbackService::errorSound,
                                               QStringLiteral("play ") + FeedbackService::successSound}));
    }

    void soundFailuresAreLoggedAndSwallowed()
    {
        TestEnvironment env;
        env.setupLocator();
        env.startLogging();
        auto journal = static_cast<RecordingAudioPlayerFactory &>(getIt<AudioPlayerFactory>()).journal;
        // With both switches on, the source failure arises while the service is built and a play
        // failure on each call; reaching the log checks without an exception shows they were
        // swallowed.
        journal->failOnSource = true;
        journal->failOnPlay = true;
        FeedbackService &feedback = getIt<FeedbackService>();
        feedback.playSuccess();
        feedback.playError();

        QFile log(getIt<LoggingService>().logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("[FeedbackService]: FeedbackService(): Error while loading sound assets: no audio facility")));
        QVERIFY(text.contains(QStringLiteral("[FeedbackService]: playSuccess(): Error while playing sound: audio device busy")));
        QVERIFY(text.contains(QStringLiteral("[FeedbackService]: playError(): Error while playing sound: audio device busy")));
    }

    // The real player on a machine that may have no audio device: it must neither throw nor
    // block, and a second play while the first still sounds starts it again.
    void realPlayerWithoutAudioDevice()
    {
        TestEnvironment env;
        env.setupLocator();
        MultimediaAudioPlayer player;
        player.setSource(QUrl(FeedbackService::errorSound));
        player.play();
        player.play();
        // The short wait lets the event loop run, so errors reported asynchronously by the player
        // show up during the test.
        QTest::qWait(50);
    }
};

// Unlike the other test files this uses QTEST_MAIN, which creates a full QApplication or
// QGuiApplication when the build links those modules.
QTEST_MAIN(TestFeedbackService)
#include "tst_feedback_service.moc"
